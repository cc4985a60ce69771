/*
 * Implements a property page as a COM object and the modal frame that hosts it.
 * OleCreatePropertyFrame creates the page, gives it the objects to edit and opens a dialog from a
 * template in memory. On WM_INITDIALOG, FrameProc measures the page, activates it inside the frame
 * and arranges the buttons around it; afterwards it turns OK, Cancel and Apply into calls on the
 * page. The page holds a counted reference to each object until SetObjects replaces the set or the
 * page is destroyed. OnProperties starts all this with the control as the one object.
 */
#include "platform/mfc/PropertyPage.h"

#include <string>

#include "platform/base/Locale.h"
#include "platform/base/Resources.h"
#include "platform/base/StringResource.h"
#include "platform/com/ComRuntime.h"
#include "platform/mfc/OleControl.h"

// ---- COlePropertyPage ----

COlePropertyPage::~COlePropertyPage() { ReleaseObjects(); }

// Gives back the references that QueryInterface took in SetObjects. Clearing the list lets the
// destructor call this again without releasing anything twice.
void COlePropertyPage::ReleaseObjects() {
    for (IDispatch* object : m_objects) object->Release();
    m_objects.clear();
}

HRESULT COlePropertyPage::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyPage) {
        *object = static_cast<IPropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG COlePropertyPage::AddRef() { return ++m_refs; }

// The count starts at 0, so the page lives from its creator's first AddRef to the matching last
// Release.
ULONG COlePropertyPage::Release() {
    ULONG left = --m_refs;
    if (left != 0) return left;
    // Destroying the window can run handlers that AddRef and Release the page again. The large
    // count keeps such a pair from reaching 0 and deleting the page a second time.
    m_refs = 1u << 30;
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
    delete this;
    return 0;
}

// The caller owns pszTitle and frees it with CoTaskMemFree. Without a dialog template the size
// stays 0 by 0 and the call still succeeds.
HRESULT COlePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (info == nullptr) return E_POINTER;
    *info = PROPPAGEINFO{sizeof(PROPPAGEINFO), nullptr, {0, 0}, nullptr, nullptr, 0};
    LPCWSTR text = nullptr;
    int n = LoadStringW(m_hResources, m_idCaption, reinterpret_cast<LPWSTR>(&text), 0);
    const std::u16string title = n > 0 && text != nullptr ? std::u16string(text, size_t(n)) : std::u16string();
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc((title.size() + 1) * sizeof(OLECHAR)));
    if (info->pszTitle == nullptr) return E_OUTOFMEMORY;
    // The extra character is the terminator, so an empty caption still gives a valid empty string.
    std::char_traits<char16_t>::copy(info->pszTitle, title.c_str(), title.size() + 1);
    // The page's size: its template made once, measured and let go.
    if (const qm::res::DialogTemplate* t = qm::res::FindDialog(m_hResources, m_templateId)) {
        // Templates are measured in dialog units, which depend on the font; the frame needs
        // pixels.
        const qm::ui::DialogFont font = qm::ui::MeasureDialogFont(t->faceName, t->pointSize);
        info->size = {qm::ui::DialogUnitsToPixelsX(font, t->cx), qm::ui::DialogUnitsToPixelsY(font, t->cy)};
    }
    return S_OK;
}

// Replaces the whole set; a count of 0 just lets go of the old one. Null entries and objects
// without IDispatch are skipped without an error, so GetObjects can hold fewer than count.
HRESULT COlePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count > 0 && objects == nullptr) return E_POINTER;
    ReleaseObjects();
    for (ULONG i = 0; i < count; ++i) {
        IDispatch* dispatch = nullptr;
        if (objects[i] != nullptr &&
            SUCCEEDED(objects[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
            m_objects.push_back(dispatch);
    }
    return S_OK;
}

HRESULT COlePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (m_hWnd != nullptr) return E_UNEXPECTED;
    if (!Create(m_templateId, CWnd::FromHandle(parent))) return E_FAIL;
    // MoveWindow wants a width and height, not corners: {7, 7, 207, 107} becomes 200 by 100 at (7,
    // 7).
    if (rect != nullptr)
        ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

HRESULT COlePropertyPage::Deactivate() {
    if (m_hWnd != nullptr) DestroyWindow();
    return S_OK;
}

HRESULT COlePropertyPage::Show(UINT command) {
    if (m_hWnd == nullptr) return E_UNEXPECTED;
    ::ShowWindow(m_hWnd, static_cast<int>(command));
    return S_OK;
}

// S_FALSE also passes SUCCEEDED, so a caller must compare the result with S_OK.
HRESULT COlePropertyPage::IsPageDirty() { return m_modified ? S_OK : S_FALSE; }

// UpdateData(TRUE) runs the derived page's DoDataExchange. If that fails, the modified flag stays
// set; with no window there is nothing to collect and only the flag is cleared.
HRESULT COlePropertyPage::Apply() {
    if (m_hWnd != nullptr && !UpdateData(TRUE)) return E_FAIL;
    m_modified = FALSE;
    return S_OK;
}

void COlePropertyPage::DoDataExchange(CDataExchange*) {}

// ---- The property frame ----

namespace {

constexpr int kApplyId = 0x3021;
// In pixels, like the page size it is added to.
constexpr int kMargin = 7;

// Lives on OleCreatePropertyFrame's stack, which outlasts the modal dialog; page is borrowed, not
// counted.
struct FrameState {
    LPCOLESTR caption;
    IPropertyPage* page;
};

bool Japanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

// state is null until WM_INITDIALOG stores it. Messages that arrive earlier, such as WM_SETFONT,
// end in the default case and never touch it.
INT_PTR FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<FrameState*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            state = reinterpret_cast<FrameState*>(lParam);
            ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
            if (state->caption != nullptr) ::SetWindowTextW(hwnd, state->caption);
            PROPPAGEINFO info{};
            state->page->GetPageInfo(&info);
            // The title was allocated for this caller; the frame shows its own caption and has no
            // use for it.
            CoTaskMemFree(info.pszTitle);
            RECT pageRect{kMargin, kMargin, kMargin + info.size.cx, kMargin + info.size.cy};
            state->page->Activate(hwnd, &pageRect, TRUE);
            state->page->Show(SW_SHOWNA);
            // Buttons in a row below the page, right-aligned; the frame around both.
            RECT button{};
            ::GetWindowRect(::GetDlgItem(hwnd, IDOK), &button);
            const LONG bw = button.right - button.left, bh = button.bottom - button.top;
            // The wider of page and button row decides. With a page 200 wide and buttons of 75,
            // the row needs 3 * 75 + 14 = 239, so the width is 253.
            const LONG width = std::max<LONG>(info.size.cx, 3 * bw + 2 * kMargin) + 2 * kMargin;
            const LONG top = pageRect.bottom + kMargin;
            const int ids[] = {IDOK, IDCANCEL, kApplyId};
            // With that width of 253 the buttons start at 7, 89 and 171, and the last ends at 246,
            // one margin from the edge.
            for (int i = 0; i < 3; ++i)
                ::MoveWindow(::GetDlgItem(hwnd, ids[i]), width - kMargin - (3 - i) * bw - (2 - i) * kMargin, top, bw,
                             bh, TRUE);
            // Window size less client size is the thickness of border and caption, added so that
            // the client area gets the computed size.
            RECT window{}, client{};
            ::GetWindowRect(hwnd, &window);
            ::GetClientRect(hwnd, &client);
            ::SetWindowPos(hwnd, nullptr, 0, 0, width + (window.right - window.left) - client.right,
                           top + bh + kMargin + (window.bottom - window.top) - client.bottom,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Centring depends on the final size, so it comes after the resize.
            qm::ui::CenterWindow(hwnd);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    // A page that refuses its input keeps the frame open for correction.
                    if (FAILED(state->page->Apply())) return TRUE;
                    state->page->Deactivate();
                    ::EndDialog(hwnd, IDOK);
                    return TRUE;
                // Esc and the close box arrive here too. Changes already applied with Apply are
                // not undone.
                case IDCANCEL:
                    state->page->Deactivate();
                    ::EndDialog(hwnd, IDCANCEL);
                    return TRUE;
                case kApplyId: state->page->Apply(); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

HRESULT OleCreatePropertyFrame(HWND owner, UINT, UINT, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID, DWORD, void*) {
    if (pageCount == 0 || pages == nullptr) return E_INVALIDARG;
    IPropertyPage* page = nullptr;
    HRESULT hr = CoCreateInstance(pages[0], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                  reinterpret_cast<void**>(&page));
    if (FAILED(hr)) return hr;
    hr = page->SetObjects(objectCount, objects);
    if (SUCCEEDED(hr)) {
        const bool ja = Japanese();
        // The zero positions are placeholders, since FrameProc moves the buttons; only their 50 by
        // 14 size counts.
        const qm::res::DialogItem items[] = {
            {IDOK, u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 0, 0, 50, 14},
            {IDCANCEL, u"Button", ja ? u"キャンセル" : u"Cancel", WS_TABSTOP | WS_VISIBLE, 0, 0, 0, 50, 14},
            {kApplyId, u"Button", ja ? u"適用(&A)" : u"&Apply", WS_TABSTOP | WS_VISIBLE, 0, 0, 0, 50, 14},
        };
        const qm::res::DialogTemplate frame{0,  0,  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                            0,  0,  0,
                                            200, 120, nullptr,
                                            8,  u"MS Shell Dlg", items};
        FrameState state{caption, page};
        INT_PTR result = DialogBoxIndirectParamW(nullptr, &frame, owner, &FrameProc, reinterpret_cast<LPARAM>(&state));
        // -1 means the dialog could not be created; OK and Cancel both count as success.
        hr = result == -1 ? E_FAIL : S_OK;
    }
    // Also done after a failure: the page drops its objects even if somebody else still holds a
    // reference to the page.
    page->SetObjects(0, nullptr);
    page->Release();
    return hr;
}

// The Properties verb: the control's pages in a frame titled with its name.
HRESULT COleControl::OnProperties(HWND owner) {
    CAUUID pages{};
    HRESULT hr = GetPages(&pages);
    if (FAILED(hr)) return hr;
    // A control without pages is no error; the verb simply shows nothing.
    if (pages.cElems == 0) {
        CoTaskMemFree(pages.pElems);
        return S_OK;
    }
    IUnknown* self = GetControllingUnknown();
    hr = OleCreatePropertyFrame(owner != nullptr ? owner : ::GetParent(m_hWnd), 0, 0, nullptr, 1, &self,
                                pages.cElems, pages.pElems, 0, 0, nullptr);
    CoTaskMemFree(pages.pElems);
    return hr;
}
