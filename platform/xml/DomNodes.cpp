#include "platform/xml/DomNodes.h"

#include <cstring>

#include "platform/base/CodePage.h"

namespace qm::xml {
namespace {

std::u16string FromXml(const xmlChar* text) {
    return text ? qm::ToUtf16(reinterpret_cast<const char*>(text)) : std::u16string();
}

std::u16string QualifiedName(const xmlNode* node) {
    std::u16string name = FromXml(node->name);
    if (node->ns != nullptr && node->ns->prefix != nullptr) name = FromXml(node->ns->prefix) + u":" + name;
    return name;
}

bool IsBlankText(const xmlNode* node) { return node->type == XML_TEXT_NODE && xmlIsBlankNode(node); }

void AppendDescendantText(const xmlNode* node, std::string& out) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content) out += reinterpret_cast<const char*>(child->content);
        } else if (child->type == XML_ELEMENT_NODE) {
            AppendDescendantText(child, out);
        }
    }
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Trimmed(std::u16string text) {
    size_t begin = 0;
    while (begin < text.size() && IsXmlSpace(text[begin])) ++begin;
    size_t end = text.size();
    while (end > begin && IsXmlSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::u16string AttributeValue(const xmlNode* attr) {
    xmlChar* value = xmlNodeGetContent(attr);
    std::u16string text = FromXml(value);
    xmlFree(value);
    return text;
}

// An attribute's value as a VT_BSTR.
HRESULT ReturnAttributeValue(const xmlNode* attr, VARIANT* value) {
    BSTR text = nullptr;
    HRESULT hr = ReturnText(AttributeValue(attr), &text);
    if (FAILED(hr)) return hr;
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
}

class DomElement : public DomNodeImpl<IXMLDOMElement> {
public:
    BEGIN_COM_MAP(DomElement)
        COM_INTERFACE_ENTRY(IXMLDOMElement)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) override { return get_nodeName(name); }
    HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) override {
        if (!value) return E_POINTER;
        VariantInit(value);
        if (!name) return E_INVALIDARG;
        const std::u16string wanted(name);
        for (xmlAttr* a = m_ref.node->properties; a != nullptr; a = a->next) {
            if (QualifiedName(reinterpret_cast<xmlNode*>(a)) == wanted)
                return ReturnAttributeValue(reinterpret_cast<xmlNode*>(a), value);
        }
        value->vt = VT_NULL;
        return S_FALSE;
    }
};

class DomAttribute : public DomNodeImpl<IXMLDOMAttribute> {
public:
    BEGIN_COM_MAP(DomAttribute)
        COM_INTERFACE_ENTRY(IXMLDOMAttribute)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE get_name(BSTR* name) override { return get_nodeName(name); }
    HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) override {
        if (!value) return E_POINTER;
        VariantInit(value);
        return ReturnAttributeValue(m_ref.node, value);
    }
};

class DomOtherNode : public DomNodeImpl<IXMLDOMNode> {
public:
    BEGIN_COM_MAP(DomOtherNode)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
    END_COM_MAP()
};

template <class T>
HRESULT MakeNode(const NodeRef& ref, IXMLDOMNode** out) {
    CComObjectNoLock<T>* object = nullptr;
    try {
        object = new CComObjectNoLock<T>();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    object->Init(ref);
    return object->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out));
}

// A cursor over a fixed sequence of nodes; serves both the node list and the
// attribute map.
template <class Interface>
class DomSequence : public CComObjectRootEx<CComMultiThreadModel>, public Interface {
public:
    void Init(DocumentPtr doc, std::vector<xmlNode*> nodes) {
        m_doc = std::move(doc);
        m_nodes = std::move(nodes);
    }

    HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_nodes.size()) return S_FALSE;
        return CreateNodeObject({m_doc, m_nodes[static_cast<size_t>(index)]}, node);
    }
    HRESULT STDMETHODCALLTYPE get_length(LONG* length) override {
        if (!length) return E_POINTER;
        *length = static_cast<LONG>(m_nodes.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        CComObjectLock lock(this);
        if (m_next >= m_nodes.size()) return S_FALSE;
        return CreateNodeObject({m_doc, m_nodes[m_next++]}, node);
    }
    HRESULT STDMETHODCALLTYPE reset() override {
        CComObjectLock lock(this);
        m_next = 0;
        return S_OK;
    }

protected:
    DocumentPtr m_doc;
    std::vector<xmlNode*> m_nodes;
    size_t m_next = 0;  // under the object's lock
};

class DomNodeList : public DomSequence<IXMLDOMNodeList> {
public:
    BEGIN_COM_MAP(DomNodeList)
        COM_INTERFACE_ENTRY(IXMLDOMNodeList)
    END_COM_MAP()
};

class DomAttributeMap : public DomSequence<IXMLDOMNamedNodeMap> {
public:
    BEGIN_COM_MAP(DomAttributeMap)
        COM_INTERFACE_ENTRY(IXMLDOMNamedNodeMap)
    END_COM_MAP()

    HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        if (!name) return E_INVALIDARG;
        const std::u16string wanted(name);
        for (xmlNode* a : m_nodes)
            if (QualifiedName(a) == wanted) return CreateNodeObject({m_doc, a}, node);
        return S_FALSE;
    }
};

template <class T, class Interface>
HRESULT MakeSequence(const DocumentPtr& doc, std::vector<xmlNode*> nodes, Interface** out) {
    CComObjectNoLock<T>* object = nullptr;
    try {
        object = new CComObjectNoLock<T>();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    object->Init(doc, std::move(nodes));
    return object->QueryInterface(qm::uuidof<Interface>(), reinterpret_cast<void**>(out));
}

}  // namespace

std::u16string NodeName(const NodeRef& ref) {
    switch (ref.node->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE: return QualifiedName(ref.node);
        case XML_TEXT_NODE: return u"#text";
        case XML_CDATA_SECTION_NODE: return u"#cdata-section";
        case XML_COMMENT_NODE: return u"#comment";
        case XML_DOCUMENT_NODE: return u"#document";
        case XML_PI_NODE: return FromXml(ref.node->name);
        default: return u"#unknown";
    }
}

DOMNodeType NodeType(const NodeRef& ref) {
    switch (ref.node->type) {
        case XML_ELEMENT_NODE: return NODE_ELEMENT;
        case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
        case XML_TEXT_NODE: return NODE_TEXT;
        case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
        case XML_COMMENT_NODE: return NODE_COMMENT;
        case XML_DOCUMENT_NODE: return NODE_DOCUMENT;
        case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
        default: return NODE_INVALID;
    }
}

std::u16string NodeText(const NodeRef& ref) {
    switch (ref.node->type) {
        case XML_ATTRIBUTE_NODE: return AttributeValue(ref.node);
        case XML_ELEMENT_NODE:
        case XML_DOCUMENT_NODE: {
            std::string text;
            AppendDescendantText(ref.node, text);
            return Trimmed(qm::ToUtf16(text));
        }
        default: return FromXml(ref.node->content);
    }
}

std::vector<xmlNode*> VisibleChildren(const NodeRef& ref) {
    std::vector<xmlNode*> nodes;
    for (xmlNode* child = ref.node->children; child != nullptr; child = child->next) {
        switch (child->type) {
            case XML_ELEMENT_NODE:
            case XML_CDATA_SECTION_NODE:
            case XML_COMMENT_NODE:
            case XML_PI_NODE: nodes.push_back(child); break;
            case XML_TEXT_NODE:
                if (!IsBlankText(child)) nodes.push_back(child);
                break;
            default: break;
        }
    }
    return nodes;
}

HRESULT CreateNodeObject(const NodeRef& ref, IXMLDOMNode** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    switch (ref.node->type) {
        case XML_ELEMENT_NODE: return MakeNode<DomElement>(ref, out);
        case XML_ATTRIBUTE_NODE: return MakeNode<DomAttribute>(ref, out);
        default: return MakeNode<DomOtherNode>(ref, out);
    }
}

HRESULT CreateNodeList(const DocumentPtr& doc, std::vector<xmlNode*> nodes, IXMLDOMNodeList** out) {
    return MakeSequence<DomNodeList>(doc, std::move(nodes), out);
}

HRESULT CreateAttributeMap(const NodeRef& element, IXMLDOMNamedNodeMap** out) {
    std::vector<xmlNode*> attributes;
    for (xmlAttr* a = element.node->properties; a != nullptr; a = a->next)
        attributes.push_back(reinterpret_cast<xmlNode*>(a));
    return MakeSequence<DomAttributeMap>(element.doc, std::move(attributes), out);
}

HRESULT ReturnText(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnNode(const NodeRef& ref, IXMLDOMNode** out) {
    *out = nullptr;
    if (ref.node == nullptr) return S_FALSE;
    return CreateNodeObject(ref, out);
}

}  // namespace qm::xml
