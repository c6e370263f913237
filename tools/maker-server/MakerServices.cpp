#include "tools/maker-server/MakerServices.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace {

// Content types the server library does not compress: a client that offers
// gzip but keeps bodies as received must still get the plain text.
const char kPlainText[] = "application/octet-stream";
const char kXml[] = "application/xml; charset=utf-8";

using Params = std::vector<std::pair<std::string, std::string>>;

// The Measurement Protocol's answer: a transparent 1x1 GIF.
const unsigned char kPixel[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

const char kDefaultGeolocation[] =
    "success,Germany,DE,BE,Berlin,Berlin,10115,52.5200,13.4050,Europe/Berlin,Example ISP,"
    "Example Org,AS64500 Example,203.0.113.7";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string formDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "a=1&b=&c" in order, decoded.
Params parseForm(const std::string& text) {
    Params params;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            params.emplace_back(
                formDecode(pair.substr(0, equals)),
                equals == std::string::npos ? "" : formDecode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return params;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string jsonLine(const Params& params) {
    std::string line = "{";
    for (size_t i = 0; i < params.size(); ++i)
        line += (i ? "," : "") + jsonString(params[i].first) + ":" + jsonString(params[i].second);
    return line + "}\n";
}

const std::string* find(const Params& params, const std::string& name) {
    for (const auto& [key, value] : params) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

// Why a hit is refused, or empty when it is valid.
std::string hitProblem(const Params& hit) {
    const std::string* version = find(hit, "v");
    if (!version || *version != "1")
        return "v must be 1";
    for (const char* required : {"tid", "cid", "t"}) {
        const std::string* value = find(hit, required);
        if (!value || value->empty())
            return std::string(required) + " is missing";
    }
    if (*find(hit, "t") == "event") {
        for (const char* required : {"ec", "ea"}) {
            const std::string* value = find(hit, required);
            if (!value || value->empty())
                return std::string(required) + " is missing from an event hit";
        }
    }
    return std::string();
}

std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

struct MakerServicesState {
    std::mutex lock;                           // guards everything below and the record files
    std::map<std::string, std::string> users;  // guid -> user id
    int nextUserId = 100001;

    void append(const std::string& path, const std::string& line) {
        if (path.empty())
            return;
        std::ofstream out(path, std::ios::app | std::ios::binary);
        out << line;
    }
};

std::shared_ptr<MakerServicesState> makeMakerServicesState() {
    return std::make_shared<MakerServicesState>();
}

bool parseMakerServicesOption(const std::string& arg, MakerServicesOptions& options) {
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos)
        return false;
    const std::string name = arg.substr(2, equals - 2);
    const std::string value = arg.substr(equals + 1);
    if (name == "softwarelog-text") {
        options.softwareLogText = value;
        options.softwareLogTextSet = true;
    } else if (name == "downloader-xml") {
        options.downloaderXmlFile = value;
    } else if (name == "geolocation-text") {
        options.geolocationText = value;
    } else if (name == "hits") {
        options.hitsFile = value;
    } else if (name == "requests") {
        options.requestsFile = value;
    } else if (name == "service-fault") {
        options.defaultFault = value;
    } else if (name == "slow-ms") {
        options.slowMs = std::atoi(value.c_str());
    } else {
        return false;
    }
    return true;
}

namespace {

class Services {
  public:
    explicit Services(const MakerServicesOptions& options) : options_(options) {}

    // Runs `service` for a request under the fault its path or the default names.
    void handle(const httplib::Request& req, httplib::Response& res, const std::string& fault,
                const std::string& path) {
        Params params = parseForm(req.method == "POST" ? req.body : queryOf(req.target));
        Params record = {{"_path", path}};
        if (!fault.empty())
            record.emplace_back("_fault", fault);
        record.insert(record.end(), params.begin(), params.end());
        {
            std::lock_guard<std::mutex> hold(options_.state->lock);
            options_.state->append(options_.requestsFile, jsonLine(record));
        }
        if (fault == "404") {
            res.status = 404;
            res.set_content("not found", kPlainText);
            return;
        }
        if (fault == "silent") {
            res.status = 200;
            res.set_content("", kPlainText);
            return;
        }
        if (fault == "html") {
            res.status = 200;
            res.set_content("<html><body>Service moved</body></html>", "text/html");
            return;
        }
        if (fault.rfind("slow", 0) == 0) {
            const int ms = fault.size() > 5 ? std::atoi(fault.c_str() + 5) : options_.slowMs;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        serve(req, res, path, params);
    }

  private:
    static std::string queryOf(const std::string& target) {
        const size_t mark = target.find('?');
        return mark == std::string::npos ? std::string() : target.substr(mark + 1);
    }

    static std::string value(const Params& params, const std::string& name) {
        const std::string* found = find(params, name);
        return found ? *found : std::string();
    }

    void serve(const httplib::Request& req, httplib::Response& res, const std::string& path,
               const Params& params) {
        MakerServicesState& state = *options_.state;
        if (path == "/downloads/service/softwarelog.txt") {
            res.set_content(options_.softwareLogTextSet ? options_.softwareLogText
                                                        : "http://" + req.get_header_value("Host"),
                            kPlainText);
        } else if (path == "/geolocation/csv") {
            res.set_content(options_.geolocationText.empty() ? std::string(kDefaultGeolocation)
                                                             : options_.geolocationText,
                            kPlainText);
        } else if (path == "/QueryUser") {
            std::lock_guard<std::mutex> hold(state.lock);
            const auto known = state.users.find(value(params, "guid"));
            res.set_content(known == state.users.end() ? "" : known->second, kPlainText);
        } else if (path == "/AddUserInfo") {
            std::lock_guard<std::mutex> hold(state.lock);
            const std::string userId = std::to_string(state.nextUserId++);
            state.users[value(params, "guid")] = userId;
            res.set_content(userId, kPlainText);
        } else if (path == "/AddUserLog" || path == "/ReportLog") {
            res.set_content("1", kPlainText);
        } else if (path == "/QueryTools") {
            res.set_content("<tools></tools>", kXml);
        } else if (path == "/QueryDownloader") {
            serveDownloader(req, res);
        } else if (path == "/collect") {
            collect(res, params);
        }
    }

    void serveDownloader(const httplib::Request& req, httplib::Response& res) {
        if (options_.downloaderXmlFile.empty()) {
            res.set_content(builtInDescription("http://" + req.get_header_value("Host")), kXml);
            return;
        }
        bool ok = false;
        const std::string xml = readFile(options_.downloaderXmlFile, ok);
        if (!ok) {
            res.status = 404;
            res.set_content("no description", kPlainText);
            return;
        }
        res.set_content(xml, kXml);
    }

    static std::string builtInDescription(const std::string& origin) {
        return "<Downloader>\n"
               "  <Downloader_id>57</Downloader_id>\n"
               "  <Software_id>6</Software_id>\n"
               "  <Site_id>102</Site_id>\n"
               "  <Software_name>Copperleaf Phone Salvage</Software_name>\n"
               "  <Software_version>8.3.0.0</Software_version>\n"
               "  <Process_name>Copperleaf Phone Salvage.exe</Process_name>\n"
               "  <Download_url>" +
               origin +
               "/downloads/CopperleafPhoneSalvage_setup.exe</Download_url>\n"
               "  <Extra_download_url>" +
               origin +
               "/mirror/downloads/CopperleafPhoneSalvage_setup.exe</Extra_download_url>\n"
               "  <Md5></Md5>\n"
               "  <Filesize>1212565</Filesize>\n"
               "</Downloader>\n";
    }

    void collect(httplib::Response& res, const Params& hit) {
        const std::string problem = hitProblem(hit);
        if (!problem.empty()) {
            res.status = 400;
            res.set_content("invalid hit: " + problem, kPlainText);
            return;
        }
        {
            std::lock_guard<std::mutex> hold(options_.state->lock);
            options_.state->append(options_.hitsFile, jsonLine(hit));
        }
        res.set_content(std::string(reinterpret_cast<const char*>(kPixel), sizeof kPixel),
                        "image/gif");
    }

    MakerServicesOptions options_;
};

const char* const kServicePaths[] = {"/downloads/service/softwarelog.txt",
                                     "/geolocation/csv",
                                     "/QueryUser",
                                     "/AddUserInfo",
                                     "/AddUserLog",
                                     "/QueryTools",
                                     "/QueryDownloader",
                                     "/ReportLog",
                                     "/collect"};

}  // namespace

void registerMakerServices(httplib::Server& server, const MakerServicesOptions& options) {
    auto services = std::make_shared<Services>(options);
    for (const char* path : kServicePaths) {
        const std::string name = path;
        auto plain = [services, name, fault = options.defaultFault](const httplib::Request& req,
                                                                    httplib::Response& res) {
            services->handle(req, res, fault, name);
        };
        auto faulted = [services, name](const httplib::Request& req, httplib::Response& res) {
            services->handle(req, res, req.matches[1], name);
        };
        const std::string faultPattern = "/fault/([A-Za-z0-9-]+)" + name;
        if (name == "/collect") {
            server.Post(name, plain);
            server.Post(faultPattern, faulted);
        } else {
            server.Get(name, plain);
            server.Get(faultPattern, faulted);
        }
    }
}
