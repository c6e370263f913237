/*
 * Collects the name and text of every <Label> element in configuration markup into a map that
 * labelText answers from; loadFromArchive reads the markup from the archive and hands it to
 * loadFromMarkup, which clears the previous labels first.
 */
#include "src/EmbeddedConfigLabels.h"

#include <tinyxml2.h>

#include <cstring>

namespace {

// Walks depth-first in document order; a later label with the same name replaces an earlier one,
// and a missing text attribute gives an empty string.
void collectLabels(const tinyxml2::XMLElement* element,
                   std::map<std::string, std::string>& labels) {
    for (; element; element = element->NextSiblingElement()) {
        const char* name = element->Attribute("name");
        if (std::strcmp(element->Name(), "Label") == 0 && name) {
            const char* text = element->Attribute("text");
            labels[name] = text ? text : "";
        }
        // Children are searched even under elements that are not labels or have no name.
        collectLabels(element->FirstChildElement(), labels);
    }
}

}  // namespace

int EmbeddedConfigLabels::loadFromMarkup(const std::string& markup) {
    labels_.clear();
    tinyxml2::XMLDocument document;
    if (document.Parse(markup.data(), markup.size()) != tinyxml2::XML_SUCCESS)
        return 0;
    collectLabels(document.FirstChildElement(), labels_);
    return 1;
}

int EmbeddedConfigLabels::loadFromArchive(const platform::ZipArchive& archive) {
    std::string markup;
    if (!archive.readEntry(kEntryPath, markup)) {
        labels_.clear();
        return 0;
    }
    return loadFromMarkup(markup);
}

bool EmbeddedConfigLabels::labelText(const std::string& name, std::string& text) const {
    const auto found = labels_.find(name);
    if (found == labels_.end())
        return false;
    text = found->second;
    return true;
}
