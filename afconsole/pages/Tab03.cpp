/*
 * Shows ten recipes, nine as table rows and the tenth in statics, and tracks which one is chosen.
 * The focused table row is the only record of that choice, so the handlers first restore a lost
 * mark and then read the row back to write the recipe text here and on pages 4 and 5.
 * InitRecipeTable has to run before FillRecipeTable, which sets texts in rows that must already
 * exist. Toggling Inside Setup only triggers a repaint, and the colours and the guidance text are
 * worked out during it.
 */
#include "afconsole/pages/Tab03.h"

#include <algorithm>
#include <iterator>

#include "afconsole/pages/StepPageText.h"
#include "platform/mfc/DataExchange.h"
#include "platform/ui/controls/CommCtrl.h"

namespace {

// The row number is the zero-based recipe index: row 0 shows recipe 1 and row 8 shows recipe 9.
constexpr int kRows = 9;
constexpr int kAddresses = 5;
// Recipe 10 is shown in the statics under the table, not as a row.
constexpr int kInsideRecipe = 9;
// OnCtlColor colours exactly the controls listed here.
constexpr UINT kRecipe10Statics[] = {IDC_TAB03_RECIPE10_NAME,      IDC_TAB03_RECIPE10_MARK1,
                                     IDC_TAB03_RECIPE10_MARK1 + 1, IDC_TAB03_RECIPE10_MARK1 + 2,
                                     IDC_TAB03_RECIPE10_MARK1 + 3, IDC_TAB03_RECIPE10_MARK1 + 4};

// A missing control gives width 0, since the rectangle starts zeroed.
int ClientWidth(CWnd* control) {
    RECT client{};
    if (control != nullptr) control->GetClientRect(&client);
    return client.right - client.left;
}

}  // namespace

BEGIN_MESSAGE_MAP(Tab03, CConsolePage)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_TAB03_TABLE, &Tab03::OnLvnItemchangedRecipeTable)
    ON_NOTIFY(NM_CLICK, IDC_TAB03_TABLE, &Tab03::OnNMClickRecipeTable)
    ON_NOTIFY(NM_DBLCLK, IDC_TAB03_TABLE, &Tab03::OnNMDblclkRecipeTable)
    ON_BN_CLICKED(IDC_TAB03_INSIDE, &Tab03::OnBnClickedInsideSetup)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

Tab03::Tab03() : CConsolePage(IDD), m_insideBrush(RGB(255, 255, 0)), m_faceBrush(RGB(236, 233, 216)) {}

BOOL Tab03::OnInitDialog() {
    CConsolePage::OnInitDialog();
    return TRUE;
}

void Tab03::DoDataExchange(CDataExchange* dx) {
    CConsolePage::DoDataExchange(dx);
    // Attaches the member to the table control; until this has run its m_hWnd is null, which the
    // public methods test before using the table.
    DDX_Control(dx, IDC_TAB03_TABLE, m_recipeTable);
}

void Tab03::InitRecipeTable() {
    if (m_recipeTable.m_hWnd == nullptr) return;
    // Each column takes the width of the recipe-10 static that belongs to it, so the table and the
    // line under it share their column widths.
    m_recipeTable.InsertColumn(0, u"Recipe", LVCFMT_LEFT, ClientWidth(GetDlgItem(IDC_TAB03_RECIPE10_NAME)));
    for (int address = 1; address <= kAddresses; ++address) {
        CString heading;
        heading.Format(u"OBJ. %d", address);
        m_recipeTable.InsertColumn(address, heading, LVCFMT_LEFT,
                                   ClientWidth(GetDlgItem(IDC_TAB03_RECIPE10_MARK1 + address - 1)));
    }
    for (int row = 0; row < kRows; ++row) m_recipeTable.InsertItem(row, u"");
    m_recipeTable.SetExtendedStyle(m_recipeTable.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // Column headings show only in report view, so any other view style is replaced.
    m_recipeTable.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
}

void Tab03::FillRecipeTable() {
    ConsolePageHost* host = Host();
    if (host == nullptr || m_recipeTable.m_hWnd == nullptr) return;
    for (int row = 0; row < kRows; ++row) {
        m_recipeTable.SetItemText(row, 0, host->m_strRecipeName[row]);
        for (int address = 1; address <= kAddresses; ++address)
            m_recipeTable.SetItemText(row, address, host->m_strRecipeObjectiveLabel[row][address - 1]);
    }
    SetDlgItemText(IDC_TAB03_RECIPE10_NAME, host->m_strRecipeName[kInsideRecipe]);
    for (int address = 1; address <= kAddresses; ++address)
        SetDlgItemText(IDC_TAB03_RECIPE10_MARK1 + address - 1,
                       host->m_strRecipeObjectiveLabel[kInsideRecipe][address - 1]);
}

// Focus is what GetSelectedRecipe looks for and selection is what highlights the row, so both are
// set together.
void Tab03::MarkRow(int row) {
    m_recipeTable.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Index 9 ticks Inside Setup and marks row 0, index 4 clears the tick and marks row 4, and -1
// clears the tick and leaves the mark alone.
void Tab03::SelectRecipeRow(int recipe) {
    if (m_recipeTable.m_hWnd == nullptr) return;
    const bool inside = recipe == kInsideRecipe;
    CheckDlgButton(IDC_TAB03_INSIDE, inside ? BST_CHECKED : BST_UNCHECKED);
    // A recipe no row shows leaves the choice as it was.
    if (inside) MarkRow(0);
    else if (recipe >= 0 && recipe < kRows) MarkRow(recipe);
    // Marking a row does not notify the page, but the row is chosen all the same.
    ShowChosenRecipe();
    Invalidate();
    // The table is repainted at once, while the page itself waits for its next paint message.
    m_recipeTable.UpdateWindow();
}

// A result of 0 can mean the first row, no focused row or a table not yet attached; callers cannot
// tell these apart.
int Tab03::GetSelectedRecipe() const {
    if (m_recipeTable.m_hWnd == nullptr) return 0;
    for (int row = 0; row <= kInsideRecipe; ++row)
        if (m_recipeTable.GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) return row;
    return 0;
}

void Tab03::SetJapaneseLabels() {
    static constexpr qm::console::Caption kJapanese[] = {
        {IDC_STEP_TITLE, u"ピント情報の設定 STEP1"}, {IDC_STEP_GROUP1, u"設定条件"},
        {IDC_TAB03_INSIDE, u"内部設定"},             {IDC_RECIPE_CAPTION, u"レシピ"},
        {IDC_MIC_CAPTION, u"検鏡法"},                {IDC_OBJECTIVE_CAPTION, u"対物レンズ"}};
    qm::console::SetCaptions(*this, kJapanese);
}

// The list view reports item -1 for a click that hits no row. With row 3 focused, such a click
// marks row 3 again; with no focus left, row 0 is marked.
void Tab03::KeepRowChosen(int item) {
    if (item == -1) MarkRow(GetSelectedRecipe());
}

void Tab03::ShowChosenRecipe() {
    ConsolePageHost* host = Host();
    if (host == nullptr) return;
    const int recipe = GetSelectedRecipe();
    CString text;
    // The text counts from 1, so index 0 reads "Recipe 1(" followed by its name.
    text.Format(u"Recipe %d(", recipe + 1);
    text += host->m_strRecipeName[recipe] + u")";
    SetDlgItemText(IDC_RECIPE_VALUE, text);
    for (int page : {4, 5})
        if (CConsolePage* step = host->ConsolePage(page)) step->SetDlgItemText(IDC_RECIPE_VALUE, text);
}

void Tab03::OnLvnItemchangedRecipeTable(NMHDR* header, LRESULT* result) {
    KeepRowChosen(reinterpret_cast<NMLISTVIEW*>(header)->iItem);
    ShowChosenRecipe();
    *result = 0;
}

void Tab03::OnNMClickRecipeTable(NMHDR* header, LRESULT* result) {
    KeepRowChosen(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
    ShowChosenRecipe();
    *result = 0;
}

// Only the mark is restored here; the recipe text is not rewritten.
void Tab03::OnNMDblclkRecipeTable(NMHDR* header, LRESULT* result) {
    KeepRowChosen(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
    *result = 0;
}

// The recipe-10 statics take their colour, and the guidance its text, when they repaint.
void Tab03::OnBnClickedInsideSetup() { Invalidate(); }

void Tab03::OnPaint() {
    // The object is needed even though nothing is drawn with it: its BeginPaint and EndPaint
    // validate the window, and without them WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (ConsolePageHost* host = Host()) qm::console::ShowCondition(*this, *host);
}

// Statics other than those of recipe 10 keep the base class colours. For these, painting also sets
// the guidance line in the main window, so the text is written again each time one of them asks
// for its colour.
HBRUSH Tab03::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    const UINT id = wnd != nullptr ? static_cast<UINT>(::GetDlgCtrlID(wnd->m_hWnd)) : 0;
    if (std::find(std::begin(kRecipe10Statics), std::end(kRecipe10Statics), id) == std::end(kRecipe10Statics))
        return CConsolePage::OnCtlColor(dc, wnd, kind);
    const bool inside = InsideSetup();
    ConsolePageHost* host = Host();
    if (host != nullptr)
        host->MainWindow().SetDlgItemText(
            IDC_HOST_GUIDANCE,
            inside ? qm::console::Localised(
                         host,
                         u"The inner surface setup is selected. Select the reference recipe in the list.And press the "
                         u"[Next].",
                         u"内部設定が選択されています。基準となるレシピを選択してください。よろしければ、「次へ」を押してください。")
                   : qm::console::Localised(host, u"Select the recipe in the list. And press the [Next].",
                                            u"レシピを選択してください。よろければ、「次へ」を押してください。"));
    // Without this the text would be drawn on a box of the device context's background colour
    // instead of on the brush.
    dc->SetBkMode(TRANSPARENT);
    // The control paints with the brush after this returns, so it must be a member and not a
    // local.
    return inside ? static_cast<HBRUSH>(m_insideBrush) : static_cast<HBRUSH>(m_faceBrush);
}
