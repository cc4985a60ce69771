#pragma once
// One exchange of a set-up: a copy of the record with what the exchange
// keeps (the error of its last failing step, the XML document of its last
// read). Exchanges run on a CDataControl of their own and bring their result
// back with CopyTo or CopySections.
#include <string>
#include <utility>
#include <vector>

#include "platform/atl/ComPtr.h"
#include "platform/xml/XmlDom.h"
#include "platform/ui/UiTypes.h"
#include "setupcontrol/core/SetupData.h"
#include "setupcontrol/core/SetupMessages.h"
#include "setupcontrol/core/SetupStrings.h"

// Error ids of the exchange steps.
inline constexpr int kSetupReceiveError = IDS_RECEIVE_ERROR;       // "Receive error."
inline constexpr int kSetupSdkAccessError = IDS_SDK_ACCESS_ERROR;  // "SDK access error."
inline constexpr int kSetupSendError = IDS_SEND_ERROR;             // "Send error."

class CDataControl : public CSetupData {
public:
    CDataControl();

    // The set-up file. WriteXml fails with 815 (the temporary file cannot be
    // written) or 814 (it cannot be copied over the target, which then stays
    // as it was); ReadXml with 815 (no document: missing, unreadable, not
    // XML) or 831 (not a set-up file).
    BOOL WriteXml(const WCHAR* path);
    BOOL ReadXml(const WCHAR* path);
    BOOL ReadXmlInit(const WCHAR* path);
    BOOL ReadXmlParse();

    CComPtr<IXMLDOMDocument> m_pXmlDocument;
    int m_nErrorId;

    // The exchange with the microscope.
    // A copy of `source`: its record and its four state members; the log tag
    // stays. Set m_hWndOwner afterwards for progress messages.
    explicit CDataControl(const CSetupData& source);

    // Commands the SDK has no member for, as text: a read's answer without
    // its kind letter and code, and a write.
    BOOL ReceiveDeviceCommand(const WCHAR* command, std::u16string& reply);
    BOOL SendDeviceCommand(const WCHAR* command);
    // Whether the SDK passes the controller's commit commands on (types 4 to 7).
    BOOL SendEnableDEC(int value);

    // The whole set-up, step by step; the first failing step ends it with
    // its error. A read marks the record loaded only when every step
    // succeeded, a send marks it sent only after the closing command.
    BOOL ReceiveDevice();
    BOOL SendDevice();

    BOOL ReceiveDeviceSystem();
    BOOL ReceiveDeviceCompose();
    BOOL ReceiveDeviceNosepiece();
    BOOL ReceiveDeviceFilter();
    BOOL ReceiveDeviceInterlock();
    BOOL ReceiveDeviceControl();
    BOOL ReceiveDeviceLamp();
    BOOL ReceiveDevicePassword();
    // The reflected-light lamp's unit and range into the global set-up and
    // device information block; failures are kept but the step goes on.
    BOOL ReceiveDeviceEpiRange();
    BOOL SendDeviceSystem();
    BOOL SendDeviceCompose();
    BOOL SendDeviceNosepiece();
    BOOL SendDeviceFilter();
    BOOL SendDeviceInterlock();
    BOOL SendDeviceControl();
    BOOL SendDeviceLamp();
    BOOL SendDevicePassword();

    // Posts WM_USER_PROGRESS with the phase and percentage to the owner, if any.
    void PostProgress(WPARAM phase, int percent);

    HWND m_hWndOwner = nullptr;
    HRESULT m_hResult = 0;
    int m_nPercent = 0;

private:
    using Attributes = std::vector<std::pair<std::u16string, std::u16string>>;
    using ElementReader = BOOL (CDataControl::*)(IXMLDOMNode* element, const Attributes& attributes);
    struct ElementRule {
        const WCHAR* name;
        ElementReader read;
    };

    // The file's text, lines ending in "\n".
    std::u16string XmlText() const;
    void WriteXmlSystem(std::u16string& out) const;
    void WriteXmlNosepiece(std::u16string& out) const;
    void WriteXmlFilter(std::u16string& out) const;
    void WriteXmlInterlock(std::u16string& out) const;
    void WriteXmlControl(std::u16string& out) const;
    void WriteXmlIlluminator(std::u16string& out) const;

    // Dispatches the children of `parent` by name to the rules; other
    // names are skipped. FALSE when a DOM call or a reader fails.
    BOOL ReadXmlChildren(IXMLDOMNode* parent, const ElementRule* rules, size_t count);
    BOOL ReadXmlSection(IXMLDOMNode* section, const std::u16string& name);

    BOOL ReadXmlSystemName(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlNosepieceItem(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlNosepieceOptional(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlNosepieceSafety(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlFilterItem(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlFilterOptional(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlExciter(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlDichroic(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlBarrier(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlInterlockValue(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlInterlockControl(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlInterlockIllumination(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlInterlockLamp(IXMLDOMNode* element, const Attributes& a);
    // The groups of CONTROL: their children.
    BOOL ReadXmlFocusDrive(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlOther(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlAlf(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlFocusCompensation(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlUpperLimitation(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlLowerLimitation(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlInitialization(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlBuzzer(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlSwitch(IXMLDOMNode* element, const Attributes& a);
    BOOL ReadXmlLampType(IXMLDOMNode* element, const Attributes& a);
};
