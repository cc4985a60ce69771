/*
 * Keeps the control's texts as one table per language and finds a text by its id. The same tables
 * serve two routes: SetupStringTables hands them out whole, and SetupLoadString searches them
 * directly. The search first chooses the table by the user's interface language, then walks its
 * entries until the id matches. The tables are constant and the language is asked for on every
 * call, so no state is kept between lookups.
 */
#include "setupcontrol/core/SetupStrings.h"

#include "platform/base/Locale.h"
#include "setupcontrol/core/QMSetupIds.h"

namespace {

// Entries are found by id, so their order is free, but an id entered twice would give only its
// first text. Line breaks and leading spaces belong to the text and are returned as they stand.
// The characters listed under IDS_INPUT_AGAIN are those CSetupUtil::IsValidName accepts; change
// both together, in both languages. IDS_RUNTIME_LOCALE is a locale code rather than wording, so it
// must not be reworded like a caption.
const qm::res::StringEntry kEnglish[] = {
    {IDS_QMSETUP, u"QMSetup Control"},
    {IDS_QMSETUP_PPG, u"QMSetup Property Page"},
    {IDS_QMSETUP_PPG_CAPTION, u"General"},
    {IDS_FILE_ACCESS_ERROR, u"File access error."},
    {IDS_FILE_OPENING_ERROR, u"File opening error."},
    {IDS_XML_FORMAT_ERROR, u"XML format error."},
    {IDS_RUNTIME_LOCALE, u"eng"},
    {IDS_SUBPAGE_FILTER_CUBE, u"Filter Cube"},
    {IDS_SUBPAGE_LIMIT_CONTROL, u"Limit Control"},
    {IDS_SUBPAGE_OBJECTIVE, u"Objective"},
    {IDS_SUBPAGE_OPTIONAL_CUBE, u"Optional Cube"},
    {IDS_SUBPAGE_OPTIONAL_ITEM, u"Optional Item"},
    {IDS_SUBPAGE_OPTIONAL_OBJ, u"Optional Obj."},
    {IDS_GUIDE_COMPOSE, u"Please select the connected device."},
    {IDS_GUIDE_CONTROL, u"Please set focus compensation and value of the initialize mode."},
    {IDS_GUIDE_CONTROL_AF, u"Please set the switch and the buzzer."},
    {IDS_GUIDE_ENDING, u"Please click \"Send\" button when you send to the microscope."},
    {IDS_GUIDE_FILTER_CUBE, u"Please set the filter cube."},
    {IDS_GUIDE_INTERLOCK, u"Please input a mode of the interlock and the initial value."},
    {IDS_GUIDE_LIMIT_CONTROL, u"Please set the safety lock of motorized noespiece."},
    {IDS_GUIDE_OBJECTIVE, u"Please click the address tab of nosepiece,\nand select an objective from the list."},
    {IDS_GUIDE_OPTIONAL_CUBE, u"Please set each filter of an optional cube."},
    {IDS_GUIDE_OPTIONAL_ITEM, u"Please set an optional item."},
    {IDS_GUIDE_OPTIONAL_OBJ, u"Please set information of optional objective."},
    {IDS_GUIDE_SETUP_MODE, u"Please specify a setup mode."},
    {IDS_GUIDE_SYSTEM_NAME, u"Please input the name of the system."},
    {IDS_BUSY_READING, u"    Communicating with the microscope now.\n    Please wait for a while.        "},
    {IDS_BUSY_SENDING, u"    Sending data to microscope now.\n    Please wait for a while.        "},
    {IDS_GUIDE_LAMP, u"Please set the type of lamp."},
    {IDS_INPUT_AGAIN, u"Please input it again.\nA-Z, a-z, 0-9, space, and  ( ) + , - . / : ; @ ^ _"},
    {IDS_REALLY, u"Really ?"},
    {IDS_CONNECT_ERROR, u"Connect error."},
    {IDS_RECEIVE_ERROR, u"Receive error."},
    {IDS_SDK_ACCESS_ERROR, u"SDK access error."},
    {IDS_SEND_ERROR, u"Send error."},
    {IDS_THREAD_CREATE_ERROR, u"Thread create error."},
    {IDS_PASSWORD_WRONG, u"Password is not correct."},
    {IDS_OLD_PASSWORD_WRONG, u"OldPassword is not correct."},
    {IDS_REBOOT, u"Please reboot a system."},
    {IDS_SIMULATION_INSTEAD, u"Connect with the simulation device, because it is not connected now."},
    // The Interlock page.
    {IDS_ILLUMINATION_CHANGED, u"Please check all interlock settings when you turn the Illumination Mode."},
    {IDS_SAFETY_LOCK, u"It was not possible to move because specified\nobjective was in the limitation of safety lock."},
};
// Holds the same ids as kEnglish. An id added to one table must be added to the other as well,
// because the lookup does not fall back: a text missing here comes back empty for a Japanese user
// even when the English one exists.
const qm::res::StringEntry kJapanese[] = {
    {IDS_QMSETUP, u"QMSetup コントロール"},
    {IDS_QMSETUP_PPG, u"QMSetup プロパティ ページ"},
    {IDS_QMSETUP_PPG_CAPTION, u"全般"},
    {IDS_FILE_ACCESS_ERROR, u"ファイルアクセスエラーです。"},
    {IDS_FILE_OPENING_ERROR, u"ファイルを開けません。"},
    {IDS_XML_FORMAT_ERROR, u"XML の形式が正しくありません。"},
    {IDS_RUNTIME_LOCALE, u"jpn"},
    {IDS_SUBPAGE_FILTER_CUBE, u"フィルタキューブ"},
    {IDS_SUBPAGE_LIMIT_CONTROL, u"リミット制御"},
    {IDS_SUBPAGE_OBJECTIVE, u"対物レンズ"},
    {IDS_SUBPAGE_OPTIONAL_CUBE, u"オプションキューブ"},
    {IDS_SUBPAGE_OPTIONAL_ITEM, u"オプション項目"},
    {IDS_SUBPAGE_OPTIONAL_OBJ, u"オプション対物"},
    {IDS_GUIDE_COMPOSE, u"接続されている機器を選択してください。"},
    {IDS_GUIDE_CONTROL, u"焦点補正と初期化モードの値を設定してください。"},
    {IDS_GUIDE_CONTROL_AF, u"スイッチとブザーを設定してください。"},
    {IDS_GUIDE_ENDING, u"顕微鏡へ送信するときは「送信」ボタンをクリックしてください。"},
    {IDS_GUIDE_FILTER_CUBE, u"フィルタキューブを設定してください。"},
    {IDS_GUIDE_INTERLOCK, u"連動のモードと初期値を入力してください。"},
    {IDS_GUIDE_LIMIT_CONTROL, u"電動レボルバの安全ロックを設定してください。"},
    {IDS_GUIDE_OBJECTIVE, u"レボルバの穴番号のタブをクリックし、\n一覧から対物レンズを選択してください。"},
    {IDS_GUIDE_OPTIONAL_CUBE, u"オプションキューブの各フィルタを設定してください。"},
    {IDS_GUIDE_OPTIONAL_ITEM, u"オプション項目を設定してください。"},
    {IDS_GUIDE_OPTIONAL_OBJ, u"オプション対物レンズの情報を設定してください。"},
    {IDS_GUIDE_SETUP_MODE, u"設定モードを指定してください。"},
    {IDS_GUIDE_SYSTEM_NAME, u"システム名を入力してください。"},
    {IDS_BUSY_READING, u"    顕微鏡と通信しています。\n    しばらくお待ちください。"},
    {IDS_BUSY_SENDING, u"    顕微鏡へデータを送信しています。\n    しばらくお待ちください。"},
    {IDS_GUIDE_LAMP, u"ランプの種類を設定してください。"},
    {IDS_INPUT_AGAIN, u"もう一度入力してください。\n使える文字: A-Z、a-z、0-9、スペース、( ) + , - . / : ; @ ^ _"},
    {IDS_REALLY, u"よろしいですか？"},
    {IDS_CONNECT_ERROR, u"接続エラーです。"},
    {IDS_RECEIVE_ERROR, u"受信エラーです。"},
    {IDS_SDK_ACCESS_ERROR, u"SDK アクセスエラーです。"},
    {IDS_SEND_ERROR, u"送信エラーです。"},
    {IDS_THREAD_CREATE_ERROR, u"スレッドを作成できません。"},
    {IDS_PASSWORD_WRONG, u"パスワードが正しくありません。"},
    {IDS_OLD_PASSWORD_WRONG, u"旧パスワードが正しくありません。"},
    {IDS_REBOOT, u"システムを再起動してください。"},
    {IDS_SIMULATION_INSTEAD, u"機器が接続されていないため、シミュレーション機器に接続します。"},
    // The Interlock page.
    {IDS_ILLUMINATION_CHANGED, u"照明モードを切り替えたときは、すべての連動設定を確認してください。"},
    {IDS_SAFETY_LOCK, u"指定した対物レンズは安全ロックの制限内にあるため、\n移動できませんでした。"},
};
// Keyed by full language identifiers, of which SetupLoadString compares only the primary part:
// 0x0411 gives 0x11, Japanese, and 0x0409 gives 0x09, English.
const qm::res::StringTable kTables[] = {{0x0409, kEnglish}, {0x0411, kJapanese}};

}  // namespace

// The span refers to the static table and copies nothing, so the caller has nothing to release.
std::span<const qm::res::StringTable> SetupStringTables() { return kTables; }

std::u16string SetupLoadString(UINT id) {
    // Only the primary language counts, so any regional form of Japanese selects the Japanese
    // table. This is the user's interface language, while CSetupUtil::IsJapaneseLocale asks for
    // the system's default; the two can differ on one machine.
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    for (const auto& table : kTables) {
        // Compares two yes-or-no answers instead of two languages, so every interface language
        // other than Japanese ends at the English table. A French user, for example, has japanese
        // false, skips nothing at 0x0409 and reads English. A third language's table would need a
        // different test here, since it too would count as not Japanese.
        if ((PRIMARYLANGID(table.language) == LANG_JAPANESE) != japanese) continue;
        for (const auto& entry : table.entries)
            if (entry.id == id) return entry.text;
    }
    // Reached when the chosen table lacks the id. The caller gets an empty text and no error.
    return {};
}
