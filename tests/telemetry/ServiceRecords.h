// Reading what maker-server's services recorded: one flat JSON object of
// strings per line (--hits, --requests), parameters in the order received.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

using RecordedParams = std::vector<std::pair<std::string, std::string>>;

inline bool readJsonString(const std::string& line, size_t& at, std::string& out) {
    if (at >= line.size() || line[at] != '"')
        return false;
    out.clear();
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\' && at + 1 < line.size()) {
            const char e = line[++at];
            if (e == 'u' && at + 4 < line.size()) {
                out += static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
                at += 4;
            } else {
                out += e;
            }
        } else {
            out += c;
        }
    }
    return false;
}

// {"a":"1","b":""} -> {{"a","1"},{"b",""}}; an empty list when the line is not one.
inline RecordedParams parseRecord(const std::string& line) {
    RecordedParams params;
    // Starts past the opening brace, which is checked on the next line.
    size_t at = 1;
    if (line.empty() || line[0] != '{')
        return params;
    while (at < line.size() && line[at] != '}') {
        std::string key, value;
        // Any malformed pair discards the pairs already read, so a bad line gives an empty record
        // rather than a partial one.
        if (!readJsonString(line, at, key) || line[at++] != ':' || !readJsonString(line, at, value))
            return {};
        params.emplace_back(key, value);
        // A comma between pairs is skipped. A line that ends without a closing brace keeps the
        // pairs read so far.
        if (line[at] == ',')
            ++at;
    }
    return params;
}

// One entry per line, in file order, with unparseable lines kept as empty records. A missing file
// gives no entries.
inline std::vector<RecordedParams> readRecords(const std::string& path) {
    std::vector<RecordedParams> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        records.push_back(parseRecord(line));
    return records;
}

// The first pair with the name wins. "<absent>" tells a missing parameter apart from one recorded
// with an empty value.
inline std::string recordValue(const RecordedParams& record, const std::string& name) {
    for (const auto& [key, value] : record) {
        if (key == name)
            return value;
    }
    return "<absent>";
}

// The records of `path` once `done` accepts them, or the last read after `timeout`.
inline std::vector<RecordedParams> waitForRecords(
    const std::string& path, const std::function<bool(const std::vector<RecordedParams>&)>& done,
    std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<RecordedParams> records = readRecords(path);
    // `done` is checked at least once. The whole file is read again every 20 ms, so each check
    // sees every record written so far.
    while (!done(records) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        records = readRecords(path);
    }
    return records;
}

}  // namespace testing_support
