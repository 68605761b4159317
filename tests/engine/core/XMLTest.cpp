/*
 * Exercises the static readers of XML on small documents built from string literals. Most tests
 * run a table of rows: each row becomes a document through parse or element, its root node goes to
 * one reader, and the result is compared with the expected value. The rows keep three cases apart:
 * an attribute with usable text, one with empty or unusable text, and no attribute at all. Only
 * the last is expected to give the caller's default. The property-list tests also capture the log
 * and check what a filled PropertyList holds.
 */
#include "engine/core/XML.h"

#include "engine/core/PropertyList.h"
#include "engine/core/XMLDocument.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <cmath>
#include <memory>
#include <optional>

using Tavrin::Color;
using Tavrin::Property;
using Tavrin::PropertyList;
using Tavrin::XML;
using Tavrin::XMLDocument;

namespace {

// The constructor gets a writable pointer, so the text is taken by value. That buffer is gone once
// parse returns, so the document is usable afterwards only if it holds no pointer into it.
std::unique_ptr<XMLDocument> parse(std::string text)
{
    return std::make_unique<XMLDocument>(&text[0], static_cast<unsigned int>(text.size()));
}

// An element <e/> carrying attribute "v" with that text, or none.
std::unique_ptr<XMLDocument> element(std::optional<std::string> const& v)
{
    // The text is pasted in unescaped, so a row must supply valid attribute markup: a less-than
    // sign has to be written as an entity, and a double quote would end the value early. An empty
    // string yields v="" while nullopt yields no attribute.
    return parse(v ? "<e v=\"" + *v + "\"/>" : std::string("<e/>"));
}

// Names a search result for comparison: the id attribute if there is one, otherwise the node's own
// name, as for a comment node, which libxml2 names "comment". A null node gives a text that no
// element name can equal.
std::string idOf(xmlNode* node)
{
    if (node == nullptr)
        return "<none>";
    return XML::parseString(node, "id", std::string(reinterpret_cast<char const*>(node->name)));
}

} // namespace

TEST(XMLTest, GetNodeSearchesDescendantsDepthFirstInDocumentOrder)
{
    struct Row {
        std::string text;
        std::string name;
        std::string found;
    };
    // The first row tells depth-first from breadth-first search: "grand" lies deeper than "second"
    // but comes earlier in the document. The row asking for "M" shows that case matters.
    std::vector<Row> rows = {
        {"<r><a><b><m id=\"grand\"/></b></a><m id=\"second\"/></r>", "m", "grand"},
        {"<r><a/><m id=\"second\"/><x><m id=\"nested\"/></x></r>", "m", "second"},
        {"<r><a id=\"a\"><a id=\"inner\"/></a></r>", "a", "a"},
        // The starting node itself never matches.
        {"<m id=\"self\"><x/></m>", "m", "<none>"},
        {"<r><a/></r>", "M", "<none>"},
        {"<r/>", "r", "<none>"},
        // Every node kind is compared by name.
        {"<r><a/><!-- note --></r>", "comment", "comment"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text + " / " + row.name);
        std::unique_ptr<XMLDocument> doc = parse(row.text);
        ASSERT_NE(nullptr, doc->mRootNode);
        EXPECT_EQ(row.found, idOf(XML::getNode(doc->mRootNode, row.name)));
    }
    EXPECT_EQ(nullptr, XML::getNode(nullptr, "m"));
}

TEST(XMLTest, ParsePropertyListReadsPropertyChildrenIntoTheList)
{
    // Only direct children spelled exactly "Property" count, so "lower", "ignored" and "nested"
    // must not appear. Of the two "speed" entries the later one wins, giving "2".
    std::unique_ptr<XMLDocument> doc = parse(
        "<r>"
        "<Property name=\"speed\" value=\"1\"/>"
        "<Other name=\"ignored\" value=\"x\"/>"
        "<property name=\"lower\" value=\"x\"/>"
        "<Property name=\"speed\" value=\"2\"/>"
        "<Property name=\"blank\" value=\"\"/>"
        "<Property name=\"keep\" value=\"replaced\"/>"
        "<Group><Property name=\"nested\" value=\"x\"/></Group>"
        "</r>");
    PropertyList list;
    // An integer under "keep" must be replaced by the string from the document, while "earlier",
    // which the document does not mention, must survive.
    list.setValueForKey("keep", Property(5));
    list.setValueForKey("earlier", Property("e"));
    XML::parsePropertyList(doc->mRootNode, list);

    // Entries are collected in the list's iteration order, so the comparison also requires
    // ascending keys.
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto const& entry : list) {
        EXPECT_EQ(Property::TYPE_STRING, entry.second.getType());
        entries.push_back({entry.first, entry.second.asString()});
    }
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"blank", ""}, {"earlier", "e"}, {"keep", "replaced"}, {"speed", "2"}}),
              entries);
}

TEST(XMLTest, ParsePropertyListSkipsChildWithoutNameAndStoresEmptyForMissingValue)
{
    std::unique_ptr<XMLDocument> doc = parse(
        "<r>\n"
        "<Property value=\"orphan\"/>\n"
        "<Property name=\"noValue\"/>\n"
        "<Property name=\"\" value=\"emptyKey\"/>\n"
        "</r>");
    TestSupport::LogCapture log;
    PropertyList list;
    XML::parsePropertyList(doc->mRootNode, list);
    EXPECT_TRUE(log.contains("without \"name\" on line 2"));
    ASSERT_NE(nullptr, list.getValueForKey("noValue"));
    EXPECT_EQ("", list.getValueForKey("noValue")->asString());
    ASSERT_NE(nullptr, list.getValueForKey(""));
    EXPECT_EQ("emptyKey", list.getValueForKey("")->asString());
    // The two entries are "noValue" and the empty key; an empty name is a valid key, unlike a
    // missing one.
    EXPECT_EQ(2u, list.getEntries().size());

    XML::parsePropertyList(nullptr, list);
    EXPECT_EQ(2u, list.getEntries().size());
}

TEST(XMLTest, ParseBoolAcceptsExactlyTheSixTrueWords)
{
    struct Row {
        std::optional<std::string> text;
        bool defaultValue;
        bool expected;
    };
    // Each present text is paired with the default opposite to its expected result, so a reader
    // that wrongly fell back to the default would fail. An empty value is false even when the
    // default is true.
    std::vector<Row> rows = {
        {std::string("true"), false, true},  {std::string("True"), false, true},
        {std::string("TRUE"), false, true},  {std::string("yes"), false, true},
        {std::string("Yes"), false, true},   {std::string("YES"), false, true},
        {std::string("yes "), true, false},  {std::string(" yes"), true, false},
        {std::string("1"), true, false},     {std::string("on"), true, false},
        {std::string("tRue"), true, false},  {std::string("false"), true, false},
        {std::string(""), true, false},      {std::nullopt, false, false},
        {std::nullopt, true, true},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text.value_or("<absent>"));
        std::unique_ptr<XMLDocument> doc = element(row.text);
        EXPECT_EQ(row.expected, XML::parseBool(doc->mRootNode, "v", row.defaultValue));
    }
}

TEST(XMLTest, ParseFloatReadsALeadingNumber)
{
    struct Row {
        std::optional<std::string> text;
        float defaultValue;
        float expected;
    };
    // Text without a leading number gives 0, not the default 9. Trailing characters are ignored,
    // so "7px" reads as 7, and "0x10" is read as hexadecimal 16.
    std::vector<Row> rows = {
        {std::string("1.5e2"), 9.0f, 150.0f}, {std::string("abc"), 9.0f, 0.0f},
        {std::string("  2.5"), 9.0f, 2.5f},   {std::string("-3"), 9.0f, -3.0f},
        {std::string("7px"), 9.0f, 7.0f},     {std::string(""), 9.0f, 0.0f},
        {std::string("0x10"), 9.0f, 16.0f},   {std::nullopt, 9.0f, 9.0f},
        {std::nullopt, 0.0f, 0.0f},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text.value_or("<absent>"));
        std::unique_ptr<XMLDocument> doc = element(row.text);
        EXPECT_FLOAT_EQ(row.expected, XML::parseFloat(doc->mRootNode, "v", row.defaultValue));
    }
}

TEST(XMLTest, ParseColor8bitReadsThreeClampedChannels)
{
    struct Row {
        std::optional<std::string> text;
        Color defaultValue;
        Color expected;
    };
    Color const pink(250, 100, 200, 128);
    // Channels are clamped to 0 through 255, so "300 -5 7" becomes 255, 0, 7, and a channel that
    // cannot be read is 0. Alpha is 255 for any present text; pink's alpha of 128 comes back only
    // when the attribute is absent.
    std::vector<Row> rows = {
        {std::string("10 20 30"), pink, Color(10, 20, 30, 255)},
        {std::string("300 -5 7"), pink, Color(255, 0, 7, 255)},
        {std::string("1 2"), pink, Color(1, 2, 0, 255)},
        {std::string("red"), pink, Color(0, 0, 0, 255)},
        {std::nullopt, pink, pink},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text.value_or("<absent>"));
        std::unique_ptr<XMLDocument> doc = element(row.text);
        Color const c = XML::parseColor8bit(doc->mRootNode, "v", row.defaultValue);
        EXPECT_EQ(row.expected, c) << int(c.r) << " " << int(c.g) << " " << int(c.b) << " " << int(c.a);
    }
}

TEST(XMLTest, ParseStringGivesTheTextOrTheDefault)
{
    struct Row {
        std::optional<std::string> text;
        std::string defaultValue;
        std::string expected;
    };
    // An empty attribute stays empty instead of turning into the fallback.
    std::vector<Row> rows = {
        {std::string("Level 3"), "fallback", "Level 3"},
        {std::string(""), "fallback", ""},
        {std::string("a &lt; b"), "fallback", "a < b"},
        {std::nullopt, "fallback", "fallback"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text.value_or("<absent>"));
        std::unique_ptr<XMLDocument> doc = element(row.text);
        EXPECT_EQ(row.expected, XML::parseString(doc->mRootNode, "v", row.defaultValue));
    }
}

TEST(XMLTest, TypedReadersGiveTheirDefaultsForAbsentAttributeOrElement)
{
    std::unique_ptr<XMLDocument> doc = element(std::nullopt);
    // The cast gives both list items the same type, which the loop needs to deduce its list.
    // Leaving out the default argument below checks the built-in ones: zero, false, opaque black
    // and the empty string.
    for (xmlNode* node : {doc->mRootNode, static_cast<xmlNode*>(nullptr)}) {
        SCOPED_TRACE(node != nullptr ? "absent attribute" : "no element");
        EXPECT_EQ(0.0f, XML::parseFloat(node, "v"));
        EXPECT_FALSE(XML::parseBool(node, "v"));
        EXPECT_EQ(Color(0, 0, 0, 255), XML::parseColor8bit(node, "v"));
        EXPECT_EQ("", XML::parseString(node, "v"));
        EXPECT_EQ("", XML::parseString(node, nullptr));
    }
}
