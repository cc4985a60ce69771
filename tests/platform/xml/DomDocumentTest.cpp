/*
 * Exercises the DOM interfaces the way a reader uses them: create a document by class id, turn
 * asynchronous loading off, load a file by path, then walk elements, attributes and text. The
 * fixture writes each text to a scratch file and flattens nodes into plain strings and vectors for
 * comparison. The tests cover node order and text rules, node lifetime, declared encodings, input
 * that must be refused and creation without registration. A load that fails must report FALSE and
 * leave no root element, so the refusal cases check the result and the tree together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/atl/Atl.h"
#include "platform/xml/XmlDom.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/support/NonRegularFiles.h"

namespace {

using qm::test::ScratchFolder;

class DomDocumentTest : public ScratchFolder {
protected:
    // As the readers do it: created by class id as IUnknown, run, then asked
    // for the document interface.
    CComPtr<IXMLDOMDocument> NewDocument() {
        CComPtr<IUnknown> unknown;
        EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   reinterpret_cast<void**>(&unknown)),
                  S_OK);
        EXPECT_EQ(OleRun(unknown), S_OK);
        CComPtr<IXMLDOMDocument> document;
        EXPECT_EQ(unknown->QueryInterface(&document), S_OK);
        if (document) {
            // A new document loads asynchronously by default, as the last test shows; without
            // this, load could return before the tree is there.
            EXPECT_EQ(document->put_async(VARIANT_FALSE), S_OK);
        }
        return document;
    }

    // Loads the text written to a scratch file; the result of load.
    VARIANT_BOOL LoadText(IXMLDOMDocument* document, const std::string& bytes, HRESULT* hr = nullptr) {
        Write(At("doc.xml"), bytes);
        return LoadPath(document, At("doc.xml"), hr);
    }
    static VARIANT_BOOL LoadPath(IXMLDOMDocument* document, const std::string& path, HRESULT* hr = nullptr) {
        CComVariant source(Wide(path).c_str());
        // Starts as TRUE, so a FALSE seen by a caller was really written by load.
        VARIANT_BOOL ok = VARIANT_TRUE;
        HRESULT result = document->load(source, &ok);
        if (hr) *hr = result;
        return ok;
    }

    static std::u16string Name(IXMLDOMNode* node) {
        CComBSTR name;
        EXPECT_EQ(node->get_nodeName(&name), S_OK);
        // A null BSTR is a valid empty string, and building a std::u16string from it would be
        // undefined.
        return name.m_str ? std::u16string(name.m_str) : std::u16string();
    }
    static std::u16string Text(IXMLDOMNode* node) {
        CComBSTR text;
        EXPECT_EQ(node->get_text(&text), S_OK);
        return text.m_str ? std::u16string(text.m_str) : std::u16string();
    }
    static std::vector<CComPtr<IXMLDOMNode>> Children(IXMLDOMNode* node) {
        CComPtr<IXMLDOMNodeList> list;
        EXPECT_EQ(node->get_childNodes(&list), S_OK);
        // With -1 a failed get_length leaves the loop with nothing to do.
        LONG length = -1;
        EXPECT_EQ(list->get_length(&length), S_OK);
        std::vector<CComPtr<IXMLDOMNode>> out;
        for (LONG i = 0; i < length; ++i) {
            CComPtr<IXMLDOMNode> child;
            EXPECT_EQ(list->get_item(i, &child), S_OK);
            // The copy holds its own reference, so the nodes stay valid after the list is released
            // at the end of this function.
            out.push_back(child);
        }
        return out;
    }
    // name=text pairs of the element's attribute map, in document order.
    static std::vector<std::u16string> Attributes(IXMLDOMNode* node) {
        CComPtr<IXMLDOMNamedNodeMap> map;
        EXPECT_EQ(node->get_attributes(&map), S_OK);
        LONG length = -1;
        EXPECT_EQ(map->get_length(&length), S_OK);
        std::vector<std::u16string> out;
        for (LONG i = 0; i < length; ++i) {
            CComPtr<IXMLDOMNode> attribute;
            EXPECT_EQ(map->get_item(i, &attribute), S_OK);
            out.push_back(Name(attribute) + u"=" + Text(attribute));
        }
        return out;
    }
    // Gives null when the document has no root; callers test the pointer or know that the load
    // succeeded.
    static CComPtr<IXMLDOMElement> Root(IXMLDOMDocument* document) {
        CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        return root;
    }
};

TEST_F(DomDocumentTest, WalksElementsAttributesAndTextInDocumentOrder) {
    auto document = NewDocument();
    ASSERT_EQ(LoadText(document,
                       "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                       "<QMSetup>\r\n"
                       "  <SYSTEM>\r\n"
                       "    <QMNAME NAME=\"Bench &amp; 1\" EXTRA='a&lt;b'/>\r\n"
                       "  </SYSTEM>\r\n"
                       "  <!-- a note -->\r\n"
                       "  <NOSEPIECE><ITEM POSITION=\"1\" CODE=\"\"/>  text <![CDATA[<raw>]]> </NOSEPIECE>\r\n"
                       "</QMSetup>\r\n"),
              VARIANT_TRUE);
    auto root = Root(document);
    ASSERT_TRUE(root);
    EXPECT_EQ(Name(root), u"QMSetup");

    auto sections = Children(root);
    ASSERT_EQ(sections.size(), 3u);  // white space between elements is no child
    EXPECT_EQ(Name(sections[0]), u"SYSTEM");
    EXPECT_EQ(Name(sections[1]), u"#comment");
    EXPECT_EQ(Name(sections[2]), u"NOSEPIECE");

    auto system = Children(sections[0]);
    ASSERT_EQ(system.size(), 1u);
    EXPECT_EQ(Name(system[0]), u"QMNAME");
    EXPECT_EQ(Attributes(system[0]), (std::vector<std::u16string>{u"NAME=Bench & 1", u"EXTRA=a<b"}));

    auto nosepiece = Children(sections[2]);
    // ITEM, the text before the CDATA section and the section itself. The single space after the
    // section is white space only and makes no child.
    ASSERT_EQ(nosepiece.size(), 3u);
    EXPECT_EQ(Name(nosepiece[0]), u"ITEM");
    EXPECT_EQ(Attributes(nosepiece[0]), (std::vector<std::u16string>{u"POSITION=1", u"CODE="}));
    EXPECT_EQ(Name(nosepiece[1]), u"#text");
    EXPECT_EQ(Name(nosepiece[2]), u"#cdata-section");
    // The element's text joins its children's and is trimmed at the ends: ITEM adds nothing, and "
    // text " loses its leading spaces but keeps the one before the CDATA text.
    EXPECT_EQ(Text(sections[2]), u"text <raw>");

    // Only elements have attribute maps; a list's cursor and its end.
    CComPtr<IXMLDOMNamedNodeMap> none;
    EXPECT_EQ(sections[1]->get_attributes(&none), S_FALSE);
    EXPECT_FALSE(none);
    CComPtr<IXMLDOMNodeList> list;
    ASSERT_EQ(root->get_childNodes(&list), S_OK);
    CComPtr<IXMLDOMNode> past;
    // The list has the indexes 0 to 2, so 3 is one past the end: S_FALSE and a null node, not an
    // error code.
    EXPECT_EQ(list->get_item(3, &past), S_FALSE);
    EXPECT_FALSE(past);
    std::vector<std::u16string> walked;
    // n is released after each step so that nextNode writes into an empty pointer; otherwise the
    // previous node's reference would be lost.
    for (CComPtr<IXMLDOMNode> n; list->nextNode(&n) == S_OK; n.Release()) walked.push_back(Name(n));
    EXPECT_EQ(walked, (std::vector<std::u16string>{u"SYSTEM", u"#comment", u"NOSEPIECE"}));

    CComVariant value;
    CComPtr<IXMLDOMElement> name;
    ASSERT_EQ(system[0]->QueryInterface(&name), S_OK);
    EXPECT_EQ(name->getAttribute(CComBSTR(u"NAME"), &value), S_OK);
    EXPECT_EQ(std::u16string(value.bstrVal), u"Bench & 1");
    value.Clear();
    EXPECT_EQ(name->getAttribute(CComBSTR(u"MISSING"), &value), S_FALSE);
    EXPECT_EQ(value.vt, VT_NULL);
}

TEST_F(DomDocumentTest, NodesOutliveTheirDocumentAndItsNextLoad) {
    auto document = NewDocument();
    ASSERT_EQ(LoadText(document, "<A><B X=\"1\"/></A>"), VARIANT_TRUE);
    // b takes its own reference to the node before the temporary vector goes, and nothing else
    // here holds on to the first tree once the next load replaces it.
    auto b = Children(Root(document))[0];
    ASSERT_EQ(LoadText(document, "<C/>"), VARIANT_TRUE);
    EXPECT_EQ(Name(Root(document)), u"C");
    document.Release();
    EXPECT_EQ(Attributes(b), (std::vector<std::u16string>{u"X=1"}));
}

// The declared encoding decides how the bytes read; Shift_JIS as Windows
// reads it, with 0x5C the backslash.
TEST_F(DomDocumentTest, HonoursTheDeclaredEncoding) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string name;
    };
    const Case cases[] = {
        {"Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\" standalone=\"yes\"?>\r\n<R N=\"\x93\xfa\x96\x7b\\\x5c\"/>",
         u"日本\\\\"},
        {"shift_jis in another case", "<?xml version=\"1.0\" encoding=\"SHIFT_JIS\"?><R N=\"\xb1\"/>", u"ｱ"},
        {"UTF-8 by default", "<R N=\"\xe6\x97\xa5\"/>", u"日"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><R N=\"\xc3\xa9\"/>", u"é"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R N=\"\xe9\"/>", u"é"},
        {"EUC-JP", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><R N=\"\xc6\xfc\"/>", u"日"},
        {"UTF-16 with its mark", std::string("\xFF\xFE<\0R\0 \0N\0=\0\"\0\xe5\x65\"\0/\0>\0", 22), u"日"},
    };
    auto document = NewDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LoadText(document, c.bytes), VARIANT_TRUE);
        EXPECT_EQ(Attributes(Root(document)), (std::vector<std::u16string>{u"N=" + c.name}));
    }
}

// Files from outside: each of these fails to load, loads nothing else, and
// leaves the document empty.
TEST_F(DomDocumentTest, RefusesBadAndHostileFiles) {
    Write(At("secret.txt"), "SECRET");
    // The target exists and is a regular file, so a refusal cannot come from a missing file.
    const std::string secret = "file://" + Host(At("secret.txt")).string();
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
        // Ten references to the level below, where level 1 refers to the unnumbered lol. Each
        // level multiplies by ten, so lol9 stands for 10^9 copies of "lol", about 3 GB from a tiny
        // file.
        for (int j = 0; j < 10; ++j) laughs += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        laughs += "\">\n";
    }
    laughs += "]>\n<lolz>&lol9;</lolz>\n";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The last row has exactly kXmlMaxDocumentBytes spaces between its tags, so the 7 bytes of the
    // two tags put it over the limit.
    const Case cases[] = {
        {"empty", ""},
        {"truncated", "<QMSetup>\r\n  <SYSTEM>\r\n    <QMNAME NAME=\"a"},
        {"not XML", "[SIMULATION]\r\nDEVICE=1\r\n"},
        {"two roots", "<A/><B/>"},
        {"undeclared entity", "<A>&nothing;</A>"},
        {"invalid Shift_JIS", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><A N=\"\x93\"/>"},
        {"invalid UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><A N=\"\xff\xfe\"/>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?><A/>"},
        {"external entity", "<!DOCTYPE A [<!ENTITY e SYSTEM \"" + secret + "\">]><A>&e;</A>"},
        {"external DTD", "<!DOCTYPE A SYSTEM \"" + secret + "\"><A/>"},
        {"DTD from the network", "<!DOCTYPE A PUBLIC \"-//x//y\" \"http://127.0.0.1:9/a.dtd\"><A/>"},
        {"parameter entity", "<!DOCTYPE A [<!ENTITY % p SYSTEM \"" + secret + "\"> %p;]><A/>"},
        {"billion laughs", laughs},
        {"too large", "<A>" + std::string(kXmlMaxDocumentBytes, ' ') + "</A>"},
    };
    auto document = NewDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good load first, so that an empty document afterwards proves the failed load dropped
        // the old tree.
        ASSERT_EQ(LoadText(document, "<Previous/>"), VARIANT_TRUE);
        HRESULT hr = E_FAIL;
        EXPECT_EQ(LoadText(document, c.bytes, &hr), VARIANT_FALSE);
        // Refused content is reported as S_FALSE with a FALSE result, not as a failing HRESULT; a
        // caller testing only FAILED would miss it.
        EXPECT_EQ(hr, S_FALSE);
        CComPtr<IXMLDOMElement> root;
        EXPECT_EQ(document->get_documentElement(&root), S_FALSE);
        EXPECT_FALSE(root);
    }

    HRESULT hr = E_FAIL;
    EXPECT_EQ(LoadPath(document, At("missing.xml"), &hr), VARIANT_FALSE);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(LoadPath(document, At(""), &hr), VARIANT_FALSE);  // a folder
    // Nor does anything else that is no regular file, and none of them waits.
    ASSERT_NO_FATAL_FAILURE(qm::test::MakeFifo(Host(At("fifo.xml"))));
    ASSERT_NO_FATAL_FAILURE(qm::test::MakeSocketFile(Host(At("socket.xml"))));
    for (const char* name : {"fifo.xml", "socket.xml"}) {
        SCOPED_TRACE(name);
        qm::test::FifoGuard guard(Host(At("fifo.xml")));
        EXPECT_EQ(LoadPath(document, At(name), &hr), VARIANT_FALSE);
        EXPECT_FALSE(guard.Released());
    }
    VARIANT_BOOL ok = VARIANT_TRUE;
    // A source of the wrong type is a caller's error and fails with E_INVALIDARG, unlike an
    // unreadable file, but the result is still written as FALSE.
    EXPECT_EQ(document->load(CComVariant(1), &ok), E_INVALIDARG);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST_F(DomDocumentTest, ComesWithTheSystemWithoutRegistration) {
    // No registration in this fresh system root; another class id is unknown.
    CComPtr<IXMLDOMDocument> document;
    EXPECT_EQ(document.CoCreateInstance(CLSID_DOMDocument30), S_OK);
    CComPtr<IUnknown> other;
    const CLSID unknown = qm::MakeGuid("F5078F32-C551-11D3-89B9-0000F81FE222");
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&other)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);

    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(document->get_documentElement(&root), S_FALSE);  // nothing loaded yet
    // Starts as the opposite of the expected value, so the call must write it.
    VARIANT_BOOL async = VARIANT_FALSE;
    EXPECT_EQ(document->get_async(&async), S_OK);
    EXPECT_EQ(async, VARIANT_TRUE);
}

}  // namespace
