// The DOM document class: loads a file into a tree and hands out its nodes.
#include <mutex>

#include "platform/base/CodePage.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Paths.h"
#include "platform/xml/DomNodes.h"

namespace qm::xml {
namespace {

class DomDocument : public CComObjectRootEx<CComMultiThreadModel>, public IXMLDOMDocument {
public:
    BEGIN_COM_MAP(DomDocument)
        COM_INTERFACE_ENTRY(IXMLDOMDocument)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override {
        return name ? ReturnText(u"#document", name) : E_POINTER;
    }
    HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override {
        if (!type) return E_POINTER;
        *type = NODE_DOCUMENT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) override {
        if (!children) return E_POINTER;
        *children = nullptr;
        NodeRef ref = Root();
        return CreateNodeList(ref.doc, ref.node ? VisibleChildren(ref) : std::vector<xmlNode*>(), children);
    }
    HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) override {
        if (!attributes) return E_POINTER;
        *attributes = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override {
        if (!text) return E_POINTER;
        NodeRef ref = Root();
        return ReturnText(ref.node ? NodeText(ref) : std::u16string(), text);
    }

    HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) override {
        if (!element) return E_POINTER;
        *element = nullptr;
        NodeRef ref = Root();
        if (!ref.node) return S_FALSE;
        CComPtr<IXMLDOMNode> node;
        HRESULT hr = ReturnNode({ref.doc, xmlDocGetRootElement(ref.doc.get())}, &node);
        if (hr != S_OK) return hr;
        return node->QueryInterface(element);
    }
    HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* isAsync) override {
        if (!isAsync) return E_POINTER;
        CComObjectLock lock(this);
        *isAsync = m_async;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) override {
        CComObjectLock lock(this);
        m_async = isAsync ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* isSuccessful) override {
        if (isSuccessful) *isSuccessful = VARIANT_FALSE;
        if (source.vt != VT_BSTR) return E_INVALIDARG;
        {
            CComObjectLock lock(this);
            m_doc.reset();
        }
        std::string why;
        DocumentPtr doc;
        if (source.bstrVal != nullptr) {
            if (auto path = qm::HostPath(source.bstrVal)) doc = LoadDocument(*path, &why);
            else why = "invalid path";
        } else {
            why = "empty path";
        }
        if (!doc) {
            OutputDebugStringA(("XML load failed: " + why + " [" + qm::ToUtf8(source.bstrVal) + "]\n").c_str());
            return S_FALSE;
        }
        {
            CComObjectLock lock(this);
            m_doc = std::move(doc);
        }
        if (isSuccessful) *isSuccessful = VARIANT_TRUE;
        return S_OK;
    }

private:
    NodeRef Root() {
        CComObjectLock lock(this);
        return {m_doc, reinterpret_cast<xmlNode*>(m_doc.get())};
    }

    VARIANT_BOOL m_async = VARIANT_TRUE;  // under the object's lock
    DocumentPtr m_doc;                    // under the object's lock; null until a load succeeds
};

class DomDocumentFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
public:
    BEGIN_COM_MAP(DomDocumentFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        CComObjectNoLock<DomDocument>* document = nullptr;
        try {
            document = new CComObjectNoLock<DomDocument>();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        document->AddRef();
        HRESULT hr = document->QueryInterface(riid, result);
        document->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

HRESULT GetDocumentClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_DOMDocument30) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) CComObjectNoLock<DomDocumentFactory>();
    if (!factory) return E_OUTOFMEMORY;
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

// The document class comes with the system, as on Windows, where it needs
// no registration by the programs that use it.
[[maybe_unused]] const bool g_registered = (qm::com::RegisterSystemClass(CLSID_DOMDocument30, GetDocumentClassObject), true);

}  // namespace
}  // namespace qm::xml
