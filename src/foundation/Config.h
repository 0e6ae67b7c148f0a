#pragma once

#include "foundation/LuaObject.h"
#include "foundation/qvml/QVMLDocument.h"

#include <string>
#include <vector>

class Config;
using ConfigPtr = stdext::shared_object_ptr<Config>;

// A settings file: a flat set of keys, each a text, a list of texts or a markup subtree, kept as
// the unique top-level nodes of a document.
class Config : public LuaObject
{
public:
    Config();
    ~Config() override = default;

    // Missing and unparsable files give false; the file name is taken either way.
    bool load(const std::string& file);
    bool unload();
    // A file that did not parse is first kept beside itself as "<file>.bak": one typo must not
    // cost the user the rest of the file.
    bool save();
    void clear();

    void setValue(const std::string& key, const std::string& value);
    std::string getValue(const std::string& key);
    void setList(const std::string& key, const std::vector<std::string>& list);
    std::vector<std::string> getList(const std::string& key);
    bool exists(const std::string& key);
    void remove(const std::string& key);

    QVMLNodePtr getNode(const std::string& key);
    void setNode(const std::string& key, const QVMLNodePtr& node);
    // Stores a copy tagged key; the given node is left as it is.
    void mergeNode(const std::string& key, const QVMLNodePtr& node);

    std::string getFileName() const { return m_fileName; }
    bool isLoaded() const { return !m_fileName.empty() && m_document; }

private:
    // Scripts may keep an unloaded configuration: its value operations fail instead of crashing.
    const QVMLDocumentPtr& document();
    bool keepUnparsedFile();

    std::string m_fileName;
    QVMLDocumentPtr m_document;
    // the file under m_fileName exists but did not parse, and nothing has overwritten it yet
    bool m_unparsedFile = false;
};
