/*
 * Maps configuration keys to top-level nodes of a markup document. The value operations reach that
 * document through document(), which throws once the configuration is unloaded. load() records the
 * file name and whether the file failed to parse, and save() depends on both: it needs a name to
 * write to, and it makes a backup before it replaces a file that was never understood.
 */
#include "foundation/Config.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"

Config::Config() : m_document(QVMLDocument::create()) {}

bool Config::load(const std::string& file)
{
    // Set before the file is looked for, so that save() can create a file that does not exist yet.
    m_fileName = file;
    m_unparsedFile = false;
    if (!g_resources.fileExists(file)) return false;

    try {
        // Assigned only when parsing succeeds: after a missing or broken file the previous
        // document stays in use.
        m_document = QVMLDocument::parse(file);
        return true;
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("Unable to parse configuration file '%s': ", file) + e.what());
        m_unparsedFile = true;
        return false;
    }
}

bool Config::unload()
{
    // A configuration that never got a file name counts as not loaded and keeps its document.
    if (!isLoaded()) return false;
    m_document = nullptr;
    m_fileName.clear();
    m_unparsedFile = false;
    return true;
}

bool Config::save()
{
    if (m_fileName.empty() || !m_document) return false;
    // When the backup cannot be made the save is given up, which leaves the user's file untouched.
    if (m_unparsedFile && !keepUnparsedFile()) return false;
    return m_document->save(m_fileName);
}

bool Config::keepUnparsedFile()
{
    const std::string backup = m_fileName + ".bak";
    // Gone meanwhile: there is nothing left to lose.
    if (g_resources.fileExists(m_fileName)) {
        std::string contents;
        try {
            contents = g_resources.readFileContents(m_fileName);
        } catch (const stdext::exception& e) {
            g_logger.error(stdext::format("Unable to keep configuration file '%s' as '%s', it is not overwritten: %s",
                                          m_fileName, backup, e.what()));
            return false;
        }
        if (!g_resources.writeFileContents(backup, contents)) {
            g_logger.error(stdext::format("Unable to keep configuration file '%s' as '%s', it is not overwritten",
                                          m_fileName, backup));
            return false;
        }
        g_logger.warning(
            stdext::format("Configuration file '%s' did not parse, it was kept as '%s'", m_fileName, backup));
    }
    // Cleared so that the next save does not replace the backup with the file written by this one.
    m_unparsedFile = false;
    return true;
}

void Config::clear()
{
    document()->clear();
}

void Config::setValue(const std::string& key, const std::string& value)
{
    // An empty value is not stored: the key goes away, exists() gives false and getValue() still
    // returns an empty text.
    if (value.empty()) {
        remove(key);
        return;
    }
    document()->addChild(QVMLNode::create(key, value));
}

std::string Config::getValue(const std::string& key)
{
    const QVMLNodePtr node = document()->get(key);
    return node ? node->valueAs<std::string>() : std::string();
}

void Config::setList(const std::string& key, const std::vector<std::string>& list)
{
    // Removed first, so the old items do not remain, and an empty list simply deletes the key.
    remove(key);
    if (list.empty()) return;

    QVMLNodePtr node = QVMLNode::create(key, true);
    for (const std::string& item : list)
        node->writeChild(item);
    document()->addChild(node);
}

std::vector<std::string> Config::getList(const std::string& key)
{
    std::vector<std::string> list;
    // A missing key and a key without children both give an empty list.
    if (const QVMLNodePtr node = document()->get(key)) {
        for (const QVMLNodePtr& child : node->children())
            list.push_back(child->valueAs<std::string>());
    }
    return list;
}

bool Config::exists(const std::string& key)
{
    return document()->get(key) != nullptr;
}

void Config::remove(const std::string& key)
{
    const QVMLDocumentPtr& doc = document();
    if (const QVMLNodePtr node = doc->get(key)) doc->removeChild(node);
}

QVMLNodePtr Config::getNode(const std::string& key)
{
    return document()->get(key);
}

void Config::setNode(const std::string& key, const QVMLNodePtr& node)
{
    // This step is what sets it apart from mergeNode(): the old node is gone before the copy is
    // added.
    remove(key);
    mergeNode(key, node);
}

void Config::mergeNode(const std::string& key, const QVMLNodePtr& node)
{
    // Tag and uniqueness are changed on the clone, because the caller may still be using the node
    // it passed.
    QVMLNodePtr copy = node->clone();
    copy->setTag(key);
    copy->setUnique();
    document()->addChild(copy);
}

const QVMLDocumentPtr& Config::document()
{
    // The document is null after unload(); a later load() that parses its file makes the
    // configuration usable again.
    if (!m_document) throw stdext::exception("the configuration was unloaded");
    return m_document;
}
