// Where the embedded product configuration is read from: the texts of the
// labels named after its keys. The main window answers from its controls;
// EmbeddedConfigLabels answers from "configure/configure.xml" directly.
#pragma once

#include <string>

class ConfigLabelSource {
  public:
    virtual ~ConfigLabelSource() = default;
    // Fills `text` with the text of the label named `name` and returns true,
    // or returns false (text unchanged) when there is no such label.
    virtual bool labelText(const std::string& name, std::string& text) const = 0;
};
