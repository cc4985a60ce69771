#pragma once
// libxml2, loaded at the first document read rather than at program start
// (see LazyLibrary.h): every function the platform calls is named below and
// goes through the loaded library. Include this header, never libxml2's
// own, so that each call is one of these; a function missing here fails to
// link.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include "platform/base/LazyLibrary.h"

namespace qm::xml {
LazyLibrary& XmlLibrary();
}  // namespace qm::xml

#define QM_XML(name) QM_LAZY_FUNCTION(::qm::xml::XmlLibrary(), name)
#define xmlCtxtGetLastError(...) QM_XML(xmlCtxtGetLastError)(__VA_ARGS__)
#define xmlCtxtReadMemory(...) QM_XML(xmlCtxtReadMemory)(__VA_ARGS__)
#define xmlDocGetRootElement(...) QM_XML(xmlDocGetRootElement)(__VA_ARGS__)
#define xmlFreeDoc(...) QM_XML(xmlFreeDoc)(__VA_ARGS__)
#define xmlFreeParserCtxt(...) QM_XML(xmlFreeParserCtxt)(__VA_ARGS__)
#define xmlInitParser(...) QM_XML(xmlInitParser)(__VA_ARGS__)
#define xmlIsBlankNode(...) QM_XML(xmlIsBlankNode)(__VA_ARGS__)
#define xmlNewParserCtxt(...) QM_XML(xmlNewParserCtxt)(__VA_ARGS__)
#define xmlNodeGetContent(...) QM_XML(xmlNodeGetContent)(__VA_ARGS__)
#define xmlSetExternalEntityLoader(...) QM_XML(xmlSetExternalEntityLoader)(__VA_ARGS__)
#define xmlStopParser(...) QM_XML(xmlStopParser)(__VA_ARGS__)
// The library's free function is a variable the library may set: read at each call.
#define xmlFree                                                                                      \
    (*[]() {                                                                                         \
        static xmlFreeFunc* const variable = static_cast<xmlFreeFunc*>(::qm::xml::XmlLibrary().Symbol("xmlFree")); \
        return variable;                                                                             \
    }())
