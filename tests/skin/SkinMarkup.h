// Test support: reads markup from the packed skin archive and follows its includes, so the
// checks see exactly what ships. Independent of the window kit: plain tinyxml2.
#pragma once

#include <tinyxml2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/resources/SkinArchive.h"

namespace skin_test {

// The packed archive's entry, or "" when it is missing.
inline std::string archiveEntry(const std::string& path) {
    std::string contents;
    const platform::ZipArchive* archive = resources::skinArchive();
    if (archive == nullptr || archive->readEntry(path, contents) != 1)
        return "";
    return contents;
}

// One window's markup with every Include resolved. Named elements are collected in document
// order; the documents stay alive as long as this object.
class SkinMarkup {
  public:
    // Loads `file` from the archive. errors() lists files that were missing or malformed.
    explicit SkinMarkup(const std::string& file) { root_ = load(file, 0); }

    const tinyxml2::XMLElement* root() const { return root_; }
    const std::vector<std::string>& errors() const { return errors_; }

    // The first element with that name attribute, or null.
    const tinyxml2::XMLElement* find(const std::string& name) const {
        auto it = named_.find(name);
        return it == named_.end() ? nullptr : it->second.front();
    }
    size_t count(const std::string& name) const {
        auto it = named_.find(name);
        return it == named_.end() ? 0 : it->second.size();
    }
    // Every element of the tree, includes expanded, in document order.
    const std::vector<const tinyxml2::XMLElement*>& elements() const { return elements_; }

    // The element's children with includes expanded.
    std::vector<const tinyxml2::XMLElement*> children(const tinyxml2::XMLElement* element) const {
        auto it = children_.find(element);
        return it == children_.end() ? std::vector<const tinyxml2::XMLElement*>{} : it->second;
    }
    const tinyxml2::XMLElement* parent(const tinyxml2::XMLElement* element) const {
        auto it = parents_.find(element);
        return it == parents_.end() ? nullptr : it->second;
    }
    // True when `inner` lies anywhere below `outer`.
    bool contains(const tinyxml2::XMLElement* outer, const tinyxml2::XMLElement* inner) const {
        for (auto* p = parent(inner); p != nullptr; p = parent(p))
            if (p == outer)
                return true;
        return false;
    }

  private:
    const tinyxml2::XMLElement* load(const std::string& file, int depth) {
        auto doc = std::make_unique<tinyxml2::XMLDocument>();
        std::string text = archiveEntry(file);
        if (text.empty() || doc->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
            errors_.push_back(file);
            return nullptr;
        }
        const tinyxml2::XMLElement* root = doc->RootElement();
        docs_.push_back(std::move(doc));
        walk(root, nullptr, depth);
        return root;
    }

    // An Include's file stands in its place: its root becomes a child of the including element.
    void walk(const tinyxml2::XMLElement* element, const tinyxml2::XMLElement* parent, int depth) {
        if (std::string(element->Name()) == "Include") {
            const char* source = element->Attribute("source");
            if (source == nullptr || depth >= 8)
                return;
            pendingParent_ = parent;
            load(source, depth + 1);
            return;
        }
        if (parent == nullptr)
            parent = pendingParent_;
        pendingParent_ = nullptr;
        elements_.push_back(element);
        parents_[element] = parent;
        if (parent != nullptr)
            children_[parent].push_back(element);
        if (const char* name = element->Attribute("name"))
            named_[name].push_back(element);
        for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
            walk(child, element, depth);
    }

    std::vector<std::unique_ptr<tinyxml2::XMLDocument>> docs_;
    std::map<std::string, std::vector<const tinyxml2::XMLElement*>> named_;
    std::vector<const tinyxml2::XMLElement*> elements_;
    std::map<const tinyxml2::XMLElement*, const tinyxml2::XMLElement*> parents_;
    std::map<const tinyxml2::XMLElement*, std::vector<const tinyxml2::XMLElement*>> children_;
    std::vector<std::string> errors_;
    const tinyxml2::XMLElement* root_ = nullptr;
    const tinyxml2::XMLElement* pendingParent_ = nullptr;
};

}  // namespace skin_test
