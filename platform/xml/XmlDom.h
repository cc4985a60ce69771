#pragma once
// The XML DOM document class and the node interfaces its readers use. A
// document is created through COM by its class id and loads a file; its
// nodes are read-only views of the loaded tree (names, child nodes in
// document order, attribute maps, text).
//
// Loading is for files from outside the program: nothing is fetched from the
// network, a document type declaration is refused (so no external entity, no
// DTD and no entity expansion is ever processed), files larger than
// kXmlMaxDocumentBytes are refused, and the encoding the declaration names is
// honoured (Shift_JIS as the Windows Japanese code page).
//
// The interfaces are early-bound only: they carry no dispatch part.
#include "platform/com/Com.h"

enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

inline constexpr size_t kXmlMaxDocumentBytes = 16u * 1024u * 1024u;

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMElement;

struct IXMLDOMNode : IUnknown {
    // "#document", "#text", "#comment", "#cdata-section", the element's or
    // attribute's qualified name, or a processing instruction's target.
    virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) = 0;
    // Null and S_FALSE for the document and for attributes.
    virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) = 0;
    // In document order; text made of white space only between elements is
    // not a child (white space is not preserved).
    virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) = 0;
    // Null and S_FALSE for nodes other than elements.
    virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    // An attribute's value, a text node's text, or for an element or the
    // document the text of all its descendants with the white space at both
    // ends removed.
    virtual HRESULT STDMETHODCALLTYPE get_text(BSTR* text) = 0;

protected:
    ~IXMLDOMNode() = default;
};
QM_DEFINE_IID(IXMLDOMNode, "2933BF80-7B36-11D2-B20E-00C04F983E60");

struct IXMLDOMNodeList : IUnknown {
    // Out of range: null and S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
    // The next node from the list's own cursor; past the end null and S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;

protected:
    ~IXMLDOMNodeList() = default;
};
QM_DEFINE_IID(IXMLDOMNodeList, "2933BF82-7B36-11D2-B20E-00C04F983E60");

struct IXMLDOMNamedNodeMap : IUnknown {
    // Not present: null and S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;

protected:
    ~IXMLDOMNamedNodeMap() = default;
};
QM_DEFINE_IID(IXMLDOMNamedNodeMap, "2933BF83-7B36-11D2-B20E-00C04F983E60");

struct IXMLDOMAttribute : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_name(BSTR* name) = 0;
    // A VT_BSTR.
    virtual HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) = 0;

protected:
    ~IXMLDOMAttribute() = default;
};
QM_DEFINE_IID(IXMLDOMAttribute, "2933BF85-7B36-11D2-B20E-00C04F983E60");

struct IXMLDOMElement : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) = 0;
    // A VT_BSTR, or VT_NULL and S_FALSE when the element has no such attribute.
    virtual HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) = 0;

protected:
    ~IXMLDOMElement() = default;
};
QM_DEFINE_IID(IXMLDOMElement, "2933BF86-7B36-11D2-B20E-00C04F983E60");

struct IXMLDOMDocument : IXMLDOMNode {
    // Null and S_FALSE before a successful load.
    virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* isAsync) = 0;
    // Loading always completes before `load` returns; the flag is kept for
    // callers that set it.
    virtual HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) = 0;
    // `source` is a VT_BSTR path (a Windows path). Success: S_OK and
    // VARIANT_TRUE. A missing, unreadable, too large, refused or malformed
    // file: S_FALSE and VARIANT_FALSE, and the document is empty. A source of
    // another type: E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* isSuccessful) = 0;

protected:
    ~IXMLDOMDocument() = default;
};
QM_DEFINE_IID(IXMLDOMDocument, "2933BF81-7B36-11D2-B20E-00C04F983E60");

// The DOM document class, version 3.0. It comes with the system: it needs no
// registration.
QM_DEFINE_GUID(CLSID_DOMDocument30, "F5078F32-C551-11D3-89B9-0000F81FE221");
