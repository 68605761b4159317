/*
 * Checks how XMLDocument parses text from memory or from a file, and how its iterators walk the
 * resulting libxml2 tree. The first tests build from a buffer and look at mDoc, mRootNode and the
 * log; the iterator tests then compare lists of "id" attributes with the expected visiting order.
 * The file tests go through the shared FileManager, with a temporary folder as its search path,
 * and check what the document reports to its callback. Iterators point into the document's tree,
 * so each test keeps the document alive while it walks.
 */
#include "engine/core/XMLDocument.h"

#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemberCallback.h"
#include "engine/core/PropertyList.h"
#include "support/FileSearchScope.h"
#include "support/ConsoleSilence.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <memory>
#include <optional>

using Tavrin::Callback;
using Tavrin::FileManager;
using Tavrin::Property;
using Tavrin::SharedPtr;
using Tavrin::XMLDocument;

namespace {

// The document copies what it needs, so the text may go away after parsing.
std::unique_ptr<XMLDocument> parse(std::string text, std::optional<std::string> root = std::nullopt)
{
    // Taking the text by value gives a writable buffer to point at. An empty string still yields a
    // non-null pointer with size 0, so it is handled as bad XML and not as a missing buffer.
    if (root)
        return std::make_unique<XMLDocument>(&text[0], static_cast<unsigned int>(text.size()), *root);
    return std::make_unique<XMLDocument>(&text[0], static_cast<unsigned int>(text.size()));
}

// Lists what a walk visits, using the node name where there is no "id". The iterator is passed by
// value, so the caller's own stays where it was.
std::vector<std::string> ids(XMLDocument::Iterator it)
{
    std::vector<std::string> out;
    for (; it.mCurrent != nullptr; ++it) {
        Property id;
        out.push_back(it.getAttribute("id", id) ? id.asString() : it.getNodeName());
    }
    return out;
}

// A separate overload keeps the static type, so that ++ is the step of NamedIterator.
std::vector<std::string> ids(XMLDocument::NamedIterator it)
{
    std::vector<std::string> out;
    for (; it.mCurrent != nullptr; ++it) {
        Property id;
        out.push_back(it.getAttribute("id", id) ? id.asString() : it.getNodeName());
    }
    return out;
}

} // namespace

TEST(XMLDocumentTest, BuildKeepsOnlyWellFormedDocumentsWithTheRequiredRoot)
{
    // No root means that any root element will do. An empty diagnostic means that nothing at
    // notice level or above may be logged.
    struct Row {
        std::string text;
        std::optional<std::string> root;
        bool usable;
        std::string diagnostic;
    };
    // The root name is compared with case. Broken XML is reported as such even when its root has
    // the required name, as in the row with root "a".
    std::vector<Row> rows = {
        {"<Version major=\"1\"/>", std::string("ArchiveDescription"), false, "root element \"Version\""},
        {"<Version major=\"1\"/>", std::nullopt, true, ""},
        {"<ArchiveDescription/>", std::string("ArchiveDescription"), true, ""},
        {"<archivedescription/>", std::string("ArchiveDescription"), false, "root element"},
        {"<?xml version=\"1.0\"?>\n<a><b></a>", std::nullopt, false, "not well-formed"},
        {"<a><b></a>", std::string("a"), false, "not well-formed"},
        {"just words", std::nullopt, false, "not well-formed"},
        {"", std::nullopt, false, "not well-formed"},
        {"<a/><b/>", std::nullopt, false, "not well-formed"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        // The constructor does the parsing, so the capture has to exist before the document is
        // built.
        TestSupport::LogCapture log;
        std::unique_ptr<XMLDocument> doc = parse(row.text, row.root);
        EXPECT_EQ(row.usable, doc->mDoc != nullptr);
        // The two pointers are set or null together; a rejected root must not leave a tree behind
        // without its root node.
        EXPECT_EQ(doc->mDoc == nullptr, doc->mRootNode == nullptr);
        if (!row.diagnostic.empty()) {
            EXPECT_TRUE(log.contains(row.diagnostic));
        } else {
            EXPECT_EQ(0u, log.countAtLeast(Tavrin::Logger::LOG_NOTICE));
        }
    }
}

TEST(XMLDocumentTest, BuildFromNullBufferIsEmpty)
{
    TestSupport::LogCapture log;
    // The length of 10 must not be used when there is no buffer to read.
    XMLDocument doc(nullptr, 10, "a");
    EXPECT_EQ(nullptr, doc.mDoc);
    EXPECT_EQ(nullptr, doc.mRootNode);
    EXPECT_TRUE(log.contains("no buffer"));
}

TEST(XMLDocumentTest, BuildParsesOnlyTheGivenLength)
{
    std::string text = "<a/>garbage that would not parse";
    // The first 4 characters are exactly "<a/>". Reading on into the rest would make the document
    // ill-formed and leave mDoc null.
    XMLDocument doc(&text[0], 4, "a");
    EXPECT_NE(nullptr, doc.mDoc);
}

TEST(XMLDocumentTest, ParserErrorsGoToTheLoggerNotStderr)
{
    TestSupport::LogCapture log;
    // The logger's own console lines aside, nothing may reach standard error.
    TestSupport::ConsoleSilence silence;
    // Capture starts just before the parse and ends with GetCapturedStderr, which both reads and
    // stops it; gtest allows only one capture of standard error at a time.
    testing::internal::CaptureStderr();
    std::unique_ptr<XMLDocument> doc = parse("<a><b></a>");
    std::string const stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", stderrText);
    EXPECT_TRUE(log.contains("libxml2: line 1:"));
}

TEST(XMLDocumentTest, ChildIteratorSkipsTextChildren)
{
    struct Row {
        std::string text;
        std::vector<std::string> children;
    };
    std::vector<Row> rows = {
        {"<r>\n  <a id=\"1\"/>\n</r>", {"1"}},
        {"<r>only words</r>", {}},
        {"<r/>", {}},
        {"<r> <a id=\"1\"/> words <b id=\"2\"/> </r>", {"1", "2"}},
        // Comments are named "comment", not "text", so they are walked.
        {"<r> <a id=\"1\"/> <!-- c --> <b id=\"2\"/> </r>", {"1", "comment", "2"}},
        {"<r><a id=\"1\"><x id=\"deep\"/></a><b id=\"2\"/></r>", {"1", "2"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        std::unique_ptr<XMLDocument> doc = parse(row.text);
        // Rows without children would otherwise pass after a failed parse, because an empty
        // iterator also gives an empty list.
        ASSERT_NE(nullptr, doc->mRootNode);
        EXPECT_EQ(row.children, ids(XMLDocument::Iterator(doc->mRootNode).getChildIterator()));
    }
}

TEST(XMLDocumentTest, ChildNamedIteratorWalksOnlyChildrenOfThatName)
{
    std::unique_ptr<XMLDocument> doc =
        parse("<r> <a id=\"1\"/> <b id=\"2\"/> <a id=\"3\"><a id=\"inner\"/></a> </r>");
    XMLDocument::Iterator root(doc->mRootNode);
    // ids() works on a copy, so "as" is still at "1" when the last check steps it to "3" and looks
    // among that node's children. The inner "a" is missing from the first list because only direct
    // children are walked.
    XMLDocument::NamedIterator as = root.getChildNamedIterator("a");
    EXPECT_EQ("a", as.mName);
    EXPECT_EQ((std::vector<std::string>{"1", "3"}), ids(as));
    EXPECT_EQ((std::vector<std::string>{"2"}), ids(root.getChildNamedIterator("b")));
    // Names are matched with case, and no match gives an empty iterator.
    EXPECT_EQ(nullptr, root.getChildNamedIterator("A").mCurrent);
    EXPECT_EQ(nullptr, root.getChildNamedIterator("missing").mCurrent);
    // The named iterator offers the plain iterator's walks too.
    EXPECT_EQ((std::vector<std::string>{"inner"}), ids((++as).getChildNamedIterator("a")));
}

TEST(XMLDocumentTest, NamedIteratorMadeAtAnotherNameVisitsThatNodeFirst)
{
    std::unique_ptr<XMLDocument> doc =
        parse("<r><a id=\"1\"/><x id=\"2\"/><a id=\"3\"/><x id=\"4\"/></r>");
    // The constructor accepts the given node without checking its name; only ++ filters. The walk
    // therefore starts at "1", an "a", then goes to "2", passes over "3" and ends at "4".
    XMLDocument::NamedIterator it(doc->mRootNode->children, "x");
    EXPECT_EQ(doc->mRootNode->children, it.mFirst);
    EXPECT_EQ((std::vector<std::string>{"1", "2", "4"}), ids(it));
}

TEST(XMLDocumentTest, IteratorsCopyAsPlainValues)
{
    std::unique_ptr<XMLDocument> doc = parse("<r><a id=\"1\"/><a id=\"2\"/></r>");
    XMLDocument::NamedIterator first = XMLDocument::Iterator(doc->mRootNode).getChildNamedIterator("a");
    XMLDocument::NamedIterator copy = first;
    // Stepping the copy moves only its own mCurrent. The original still lists both nodes, and
    // mFirst is the same in both.
    ++copy;
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), ids(first));
    EXPECT_EQ((std::vector<std::string>{"2"}), ids(copy));
    EXPECT_EQ(first.mFirst, copy.mFirst);
}

TEST(XMLDocumentTest, EmptyIteratorsAnswerEmptyAndStepNowhere)
{
    // An empty iterator must be usable without a null check by the caller: stepping stays at null,
    // child walks are empty and names are empty strings.
    XMLDocument::Iterator it(nullptr);
    ++it;
    EXPECT_EQ(nullptr, it.mCurrent);
    EXPECT_EQ(nullptr, it.getChildIterator().mCurrent);
    EXPECT_EQ(nullptr, it.getChildNamedIterator("a").mCurrent);
    EXPECT_EQ("", it.getNodeName());
    // A failed lookup must leave the caller's value alone, so "keep" has to survive both calls.
    Property value("keep");
    EXPECT_FALSE(it.getAttribute("a", value));
    EXPECT_FALSE(it.getNodeValue(value));
    EXPECT_EQ("keep", value.asString());

    XMLDocument::NamedIterator named(nullptr, "a");
    ++named;
    EXPECT_EQ(nullptr, named.mCurrent);
    EXPECT_EQ(nullptr, named.getNamedIteratorToDescendant("a").mCurrent);

    XMLDocument::AttributeIterator attributes(nullptr);
    ++attributes;
    EXPECT_EQ(nullptr, attributes.mCurrent);
    EXPECT_EQ("", attributes.getName());
    EXPECT_EQ("", attributes.getValue().asString());
}

TEST(XMLDocumentTest, GetAttributeStoresTextOnlyWhenPresent)
{
    struct Row {
        std::string name;
        bool found;
        std::string value;
    };
    // An attribute that is present but empty counts as found, which sets it apart from a missing
    // one. The value stays a string even when it looks like a number, and "&amp;" arrives already
    // decoded as "&".
    std::vector<Row> rows = {
        {"size", true, "12.5"},
        {"empty", true, ""},
        {"entity", true, "a&b"},
        {"missing", false, ""},
        {"Size", false, ""},
    };
    std::unique_ptr<XMLDocument> doc = parse("<e size=\"12.5\" empty=\"\" entity=\"a&amp;b\"/>");
    XMLDocument::Iterator it(doc->mRootNode);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // An int, so an untouched property shows by its type.
        Property value(3);
        EXPECT_EQ(row.found, it.getAttribute(row.name, value));
        if (row.found) {
            EXPECT_EQ(Property::TYPE_STRING, value.getType());
            EXPECT_EQ(row.value, value.asString());
        } else {
            EXPECT_EQ(Property::TYPE_INT, value.getType());
            EXPECT_EQ(3, value.asInt());
        }
    }
}

TEST(XMLDocumentTest, GetNodeValueReadsTheFollowingTextNode)
{
    std::unique_ptr<XMLDocument> doc = parse("<r><a/>tail<b/></r>");
    // getNodeValue reads the text that follows the node, not text inside it. At "a" that is
    // "tail"; the step then passes over the text to "b", which has nothing after it.
    XMLDocument::Iterator it = XMLDocument::Iterator(doc->mRootNode).getChildIterator();
    Property value("keep");
    EXPECT_TRUE(it.getNodeValue(value));
    EXPECT_EQ("tail", value.asString());
    ++it;
    EXPECT_EQ("b", it.getNodeName());
    // The successful read above replaced the value, so it is set again to show that the failed one
    // does not touch it.
    value.setValue("keep");
    EXPECT_FALSE(it.getNodeValue(value));
    EXPECT_EQ("keep", value.asString());
}

TEST(XMLDocumentTest, AttributeIteratorWalksAttributesInDocumentOrder)
{
    std::unique_ptr<XMLDocument> doc = parse("<r><e b=\"2\" a=\"one\" c=\"\"/><none/></r>");
    // The markup has no white space between elements, so children is "e" itself and e->next is
    // "none", the element without attributes.
    xmlNode* e = doc->mRootNode->children;
    std::vector<std::pair<std::string, std::string>> seen;
    for (XMLDocument::AttributeIterator it(e); it.mCurrent != nullptr; ++it) {
        Property value = it.getValue();
        EXPECT_EQ(Property::TYPE_STRING, value.getType());
        seen.push_back({it.getName(), value.asString()});
    }
    // The order is the one written in the markup, not alphabetical, and the empty "c" is still
    // visited.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"b", "2"}, {"a", "one"}, {"c", ""}}),
              seen);
    EXPECT_EQ(nullptr, XMLDocument::AttributeIterator(e->next).mCurrent);
}

TEST(XMLDocumentTest, NamedIteratorToDescendantFindsFirstInDocumentOrder)
{
    std::unique_ptr<XMLDocument> doc =
        parse("<r><a><b><m id=\"grand\"/></b></a><m id=\"second\"/><m id=\"third\"/></r>");
    XMLDocument::NamedIterator root(doc->mRootNode, "r");
    // The search goes depth first, so "grand" is found before "second" although it lies deeper.
    XMLDocument::NamedIterator m = root.getNamedIteratorToDescendant("m");
    EXPECT_EQ("m", m.mName);
    // From the grandchild the walk continues over its own siblings only.
    EXPECT_EQ((std::vector<std::string>{"grand"}), ids(m));
    // The starting node is not a candidate for its own search.
    EXPECT_EQ(nullptr, root.getNamedIteratorToDescendant("r").mCurrent);
    EXPECT_EQ(nullptr, root.getNamedIteratorToDescendant("zzz").mCurrent);
}

namespace {

// Records what each document read told its owner.
class Owner {
public:
    // The data is read as a pointer to bool, and the value is copied at once, so nothing here
    // depends on how long the pointer stays valid.
    void done(void* data) { answers.push_back(*static_cast<bool*>(data)); }
    // The callback is bound to this object's address, so the Owner must still exist when it is
    // called.
    SharedPtr<Callback> callback()
    {
        return Tavrin::static_pointer_cast<Callback>(SharedPtr<Tavrin::MemberCallback<Owner>>(
            new Tavrin::MemberCallback<Owner>(this, &Owner::done)));
    }
    // A list instead of a single flag, so that a missing or repeated call shows up.
    std::vector<bool> answers;
};

// Remembers the user data of each request, then has nothing.
class RecordingHandler : public FileManager::FileHandler {
public:
    void fileExists(std::string const& name, SharedPtr<Callback> callback,
                    Tavrin::PropertyList const& userData) override
    {
        // Existence checks are refused without being recorded, so seen counts reads only.
        _existFail(name, this, callback, userData);
    }
    void readFile(std::string const& name, SharedPtr<Callback> callback,
                  Tavrin::PropertyList const& userData) override
    {
        seen.push_back(userData);
        _readFail(name, this, callback, userData);
    }
    std::vector<Tavrin::PropertyList> seen;
};

class XMLDocumentFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FileManager::getInstancePtr();
        // The suffixes are tried in this order: for "/Data/a.xml" first "a-HD.xml", then "a.xml".
        scope.reset(new TestSupport::FileSearchScope(content.path(), {"-HD", ""}));
    }
    void TearDown() override
    {
        // The manager outlives the fixture while recorder is a member of it, so the handler has to
        // be taken out before it is destroyed.
        manager->removeFileHandler(&recorder);
        scope.reset();
    }

    // Declared before scope, so the folder is destroyed after the scope that searches it.
    TestSupport::TempDir content;
    std::unique_ptr<TestSupport::FileSearchScope> scope;
    FileManager* manager = nullptr;
    RecordingHandler recorder;
};

} // namespace

TEST_F(XMLDocumentFileTest, ReadsItsFileAndTellsTheOwnerWhetherItIsUsable)
{
    struct Row {
        std::string file;
        std::string contents;
        std::string request;
        std::optional<std::string> root;
        bool usable;
        std::string diagnostic;
    };
    std::vector<Row> rows = {
        {"Data/a.xml", "<Skeleton/>", "/Data/a.xml", std::nullopt, true, ""},
        {"Data/a.xml", "<Skeleton/>", "/Data/a.xml", std::string("Skeleton"), true, ""},
        {"Data/a-HD.xml", "<Skeleton/>", "/Data/a.xml", std::string("Skeleton"), true, ""},
        {"Data/a.xml", "<Version/>", "/Data/a.xml", std::string("Skeleton"), false, "root element \"Version\""},
        {"Data/a.xml", "<Skeleton>", "/Data/a.xml", std::nullopt, false, "not well-formed"},
        {"Data/other.xml", "<Skeleton/>", "/Data/a.xml", std::nullopt, false, "\"/Data/a.xml\" not found"},
        {"Data/other.xml", "<Skeleton/>", "/Data/a.xml", std::string("Skeleton"), false, "not found"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.file + " " + row.contents + " " + row.root.value_or("<any>"));
        // Each row gets its own folder. With a shared one, the a.xml of earlier rows would still
        // be there and the "not found" rows would succeed.
        TestSupport::TempDir folder;
        scope->setFolder(folder.path());
        folder.write(row.file, row.contents);
        TestSupport::LogCapture log;
        Owner owner;
        // The checks follow directly, so the read and the callback must both be finished when the
        // constructor returns.
        std::unique_ptr<XMLDocument> doc =
            row.root ? std::make_unique<XMLDocument>(row.request, *row.root, owner.callback())
                     : std::make_unique<XMLDocument>(row.request, owner.callback());
        EXPECT_EQ(row.usable, doc->mDoc != nullptr);
        EXPECT_EQ(doc->mDoc == nullptr, doc->mRootNode == nullptr);
        // Exactly one answer is expected, on failure too, and it must agree with whether mDoc was
        // set.
        EXPECT_EQ(std::vector<bool>{row.usable}, owner.answers);
        if (!row.diagnostic.empty()) {
            EXPECT_TRUE(log.contains(row.diagnostic));
        }
    }
}

TEST_F(XMLDocumentFileTest, PassesTheExpectedRootUnderRootNodeKey)
{
    manager->addFileHandler(10, &recorder);
    Owner owner;
    XMLDocument anyRoot("/Data/x.xml", owner.callback());
    XMLDocument withRoot("/Data/x.xml", "ArchiveDescription", owner.callback());
    // Tagged name first, then the plain one, for each document.
    ASSERT_EQ(4u, recorder.seen.size());
    // A document that accepts any root sends no entry at all, not an empty name.
    EXPECT_TRUE(recorder.seen[0].getEntries().empty());
    ASSERT_NE(nullptr, recorder.seen[2].getValueForKey("root_node"));
    EXPECT_EQ("ArchiveDescription", recorder.seen[2].getValueForKey("root_node")->asString());
    // The lookups above use the literal text, so this ties the constant to the same key.
    EXPECT_EQ(std::string("root_node"), XMLDocument::ROOT_NODE_NAME_KEY);
}

TEST_F(XMLDocumentFileTest, ReadWithoutCallbackStillBuilds)
{
    content.write("Data/a.xml", "<Skeleton/>");
    // An empty callback must be tolerated on both paths, after a successful read and after a
    // failed one.
    XMLDocument found("/Data/a.xml", "Skeleton", SharedPtr<Callback>());
    XMLDocument missing("/Data/none.xml", SharedPtr<Callback>());
    EXPECT_NE(nullptr, found.mRootNode);
    EXPECT_EQ(nullptr, missing.mRootNode);
}
