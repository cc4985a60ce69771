#pragma once
// COlePropertyPage: a dialog page that edits a control's properties,
// created by class id and shown in a property frame (OleCreatePropertyFrame),
// as a control's Properties verb does.
#include <atomic>
#include <vector>

#include "platform/mfc/Dialog.h"
#include "platform/mfc/OleControlModule.h"
#include "platform/mfc/OleInterfaces.h"

class COlePropertyPage : public CDialog, public IPropertyPage {
public:
    // Inline, so the page finds its template and caption in its own module.
    COlePropertyPage(UINT idTemplate, UINT idCaption) : CDialog(idTemplate), m_idCaption(idCaption) {
        m_hResources = AfxGetInstanceHandle();
    }
    ~COlePropertyPage() override;

    IUnknown* GetControllingUnknown() { return static_cast<IPropertyPage*>(this); }
    // The objects the page edits.
    const std::vector<IDispatch*>& GetObjects() const { return m_objects; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    HRESULT STDMETHODCALLTYPE Deactivate() override;
    HRESULT STDMETHODCALLTYPE Show(UINT command) override;
    HRESULT STDMETHODCALLTYPE IsPageDirty() override;
    HRESULT STDMETHODCALLTYPE Apply() override;

protected:
    // The page's own exchange with the objects; the base only does the
    // framework's post-processing (nothing here).
    void DoDataExchange(CDataExchange* dx) override;

private:
    void ReleaseObjects();

    UINT m_idCaption;
    std::atomic<ULONG> m_refs{0};
    std::vector<IDispatch*> m_objects;
    BOOL m_modified = FALSE;
};

// A modal frame showing the first of `pages` for `objects`, with OK, Cancel
// and Apply; OK and Apply apply the page. S_OK when it ran.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, LCID lcid, DWORD reserved, void* reserved2);
