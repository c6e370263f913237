// The labels of the embedded configuration markup ("configure/configure.xml"
// in the skin archive), read without building a window: every <Label> element
// with a name, anywhere in the document.
#pragma once

#include <map>
#include <string>

#include "platform/ZipArchive.h"
#include "src/ConfigLabelSource.h"

class EmbeddedConfigLabels final : public ConfigLabelSource {
  public:
    static constexpr const char* kEntryPath = "configure/configure.xml";

    // Reads the labels from markup text. Returns 1, or 0 when the text is not
    // XML (the labels are then empty).
    int loadFromMarkup(const std::string& markup);
    // Reads kEntryPath from `archive`. Returns 0 when it is missing or not XML.
    int loadFromArchive(const platform::ZipArchive& archive);

    bool labelText(const std::string& name, std::string& text) const override;

  private:
    std::map<std::string, std::string> labels_;
};
