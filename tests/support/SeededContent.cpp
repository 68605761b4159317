/*
 * Sets up and takes down what a content test shares through the engine's singletons: the search
 * prefixes, the texture cache and the open database. Each search setup replaces the one before,
 * and dropSeededContent undoes both it and openSeededSave.
 */
#include "support/SeededContent.h"

#include "engine/core/DatabaseManager.h"
#include "engine/core/FH_StandardFileSystem.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/TextureManager.h"
#include "support/FileText.h"
#include "support/TestDatabase.h"

namespace TestSupport {

void searchInFrontOf(std::string const& front, std::string const& content)
{
    Tavrin::FileManager* files = Tavrin::FileManager::getInstancePtr();
    // Prefixes left by an earlier test would otherwise still be searched beside these two.
    files->getDefaultHandler()->clearSearchPrefixes();
    files->getDefaultHandler()->addSearchPrefix(1, front);
    files->getDefaultHandler()->addSearchPrefix(2, content);
    files->resetRequests();
    Tavrin::TextureManager::getInstancePtr()->reset();
}

::testing::AssertionResult openSeededSave(std::string const& path, std::string const& seedSql)
{
    // The whole script goes in as one string, and make closes its own connection before the engine
    // opens the file.
    if (!TestDatabase::make(path, {readWholeFile(seedSql)}))
        return ::testing::AssertionFailure() << "cannot make " << path << " from " << seedSql;
    if (!Tavrin::DatabaseManager::openDatabase(path))
        return ::testing::AssertionFailure() << "cannot open " << path;
    return ::testing::AssertionSuccess();
}

void dropSeededContent()
{
    Tavrin::DatabaseManager::closeDatabase();
    Tavrin::TextureManager::getInstancePtr()->reset();
    Tavrin::FileManager::getInstancePtr()->getDefaultHandler()->clearSearchPrefixes();
}

} // namespace TestSupport
