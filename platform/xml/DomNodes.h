#pragma once
// The COM objects over a loaded libxml2 tree. Every node object keeps the
// tree alive, so nodes stay valid after their document loads another file or
// goes away.
#include "platform/xml/XmlLibrary.h"

#include <string>
#include <vector>

#include "platform/atl/Atl.h"
#include "platform/xml/XmlDom.h"
#include "platform/xml/XmlParser.h"

namespace qm::xml {

// One node of one loaded tree.
struct NodeRef {
    DocumentPtr doc;
    xmlNode* node = nullptr;  // for the document itself: the xmlDoc, cast
};

// The operations of IXMLDOMNode on a node; shared by every node class and
// the document.
std::u16string NodeName(const NodeRef& ref);
DOMNodeType NodeType(const NodeRef& ref);
std::u16string NodeText(const NodeRef& ref);
// The children a reader sees: white-space-only text between elements left out.
std::vector<xmlNode*> VisibleChildren(const NodeRef& ref);

// A new COM object for the node, of the class its kind needs
// (IXMLDOMElement, IXMLDOMAttribute or IXMLDOMNode).
HRESULT CreateNodeObject(const NodeRef& ref, IXMLDOMNode** out);
HRESULT CreateNodeList(const DocumentPtr& doc, std::vector<xmlNode*> nodes, IXMLDOMNodeList** out);
HRESULT CreateAttributeMap(const NodeRef& element, IXMLDOMNamedNodeMap** out);

// Out-parameter helpers with the DOM's conventions.
HRESULT ReturnText(const std::u16string& text, BSTR* out);
HRESULT ReturnNode(const NodeRef& ref, IXMLDOMNode** out);  // null node: S_FALSE

// IXMLDOMNode for a class whose node is fixed at creation.
template <class Interface>
class DomNodeImpl : public CComObjectRootEx<CComMultiThreadModel>, public Interface {
public:
    void Init(NodeRef ref) { m_ref = std::move(ref); }

    HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override {
        return name ? ReturnText(NodeName(m_ref), name) : E_POINTER;
    }
    HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override {
        if (!type) return E_POINTER;
        *type = NodeType(m_ref);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (m_ref.node->type == XML_ATTRIBUTE_NODE) return S_FALSE;
        xmlNode* up = m_ref.node->parent;
        return ReturnNode({m_ref.doc, up}, parent);
    }
    HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) override {
        if (!children) return E_POINTER;
        *children = nullptr;
        std::vector<xmlNode*> nodes;
        if (m_ref.node->type != XML_ATTRIBUTE_NODE) nodes = VisibleChildren(m_ref);
        return CreateNodeList(m_ref.doc, std::move(nodes), children);
    }
    HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) override {
        if (!attributes) return E_POINTER;
        *attributes = nullptr;
        if (m_ref.node->type != XML_ELEMENT_NODE) return S_FALSE;
        return CreateAttributeMap(m_ref, attributes);
    }
    HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override {
        return text ? ReturnText(NodeText(m_ref), text) : E_POINTER;
    }

protected:
    NodeRef m_ref;
};

}  // namespace qm::xml
