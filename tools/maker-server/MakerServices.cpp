/*
 * Answers a fixed set of service paths on an HTTP server. Each path is registered twice: plainly
 * under the default fault, and under /fault/<name>/ with the fault taken from the path. Every
 * service request is first appended as one JSON line to the requests file; the fault may then
 * redirect, replace or delay the answer before serve picks the service by path. The services share
 * one MakerServicesState, whose mutex guards the user table and every record-file write. When a
 * readable product file is given, it is also served with single byte ranges and described, with
 * its size and digests, in the downloader answer.
 */
#include "tools/maker-server/MakerServices.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Returns -1 for a character that is not a hex digit, which makes formDecode leave a malformed
// escape as it is.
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
    // The loop runs while start <= size, so the piece after the last '&' is read too. Empty
    // pieces, as in "a=1&&b", are skipped. Splitting happens before decoding, so an encoded "%26"
    // stays inside its value.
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
    // Pairs keep their order and their duplicates, e.g. {"_path":"/x","a":"1"}.
    for (size_t i = 0; i < params.size(); ++i)
        line += (i ? "," : "") + jsonString(params[i].first) + ":" + jsonString(params[i].second);
    return line + "}\n";
}

// Returns the first pair with that name, or null when there is none.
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
    // The loop above has already returned unless t exists and is non-empty, so find cannot yield
    // null here.
    if (*find(hit, "t") == "event") {
        for (const char* required : {"ec", "ea"}) {
            const std::string* value = find(hit, required);
            if (!value || value->empty())
                return std::string(required) + " is missing from an event hit";
        }
    }
    return std::string();
}

// ok reflects only whether the file opened; the whole content is read into memory.
std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the description says about the served product, read once at start.
struct ProductFacts {
    bool known = false;
    std::string name;  // the file's own name
    int64_t size = 0;
    std::string md5;
    std::string sha256;
};

// Lower-case hexadecimal digest of a file by `type`, or empty when it cannot be read.
std::string fileDigest(const std::string& path, const EVP_MD* type) {
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!in || !context || EVP_DigestInit_ex(context.get(), type, nullptr) != 1)
        return std::string();
    std::vector<char> buffer(1 << 20);
    // Reads in 1 MiB pieces. A short final read still reaches the digest because gcount is
    // checked, not the stream state.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0 &&
            EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(in.gcount())) != 1)
            return std::string();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The stream must have stopped at end of file. A read error leaves eof unset and gives an
    // empty result.
    if (!in.eof() || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::string();
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two hex digits per digest byte: 32 characters for MD5, 64 for SHA-256.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

ProductFacts readProductFacts(const std::string& path) {
    ProductFacts facts;
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return facts;
    // Without a '/', find_last_of gives npos and npos + 1 wraps to 0, so a bare file name is kept
    // whole.
    facts.name = path.substr(path.find_last_of('/') + 1);
    facts.size = info.st_size;
    facts.md5 = fileDigest(path, EVP_md5());
    facts.sha256 = fileDigest(path, EVP_sha256());
    // The product counts as known only when both digests were computed.
    facts.known = !facts.md5.empty() && !facts.sha256.empty();
    return facts;
}

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A file descriptor closed with its last owner (the response's body provider).
struct OpenFile {
    // Held through a shared_ptr, the descriptor stays open across the content provider's calls.
    // Copying is disabled so it is closed only once.
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

// `text` with every regular-expression character escaped (route patterns are regexes).
std::string regexLiteral(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Example: "setup.exe" becomes "setup\.exe", so in the route the dot matches only a dot.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// Reads "bytes=a-b" or "bytes=a-" into [first, last] (last -1 when open).
bool parseByteRange(const std::string& header, int64_t& first, int64_t& last) {
    const std::string prefix = "bytes=";
    const size_t dash = header.find('-');
    auto digits = [](const std::string& text) {
        // At most 18 digits keeps std::stoll within int64_t.
        return !text.empty() && text.size() < 19 &&
               text.find_first_not_of("0123456789") == std::string::npos;
    };
    // Only the "bytes=" form with a dash is taken. "bytes=-500" is refused because its start is
    // empty, and a list such as "bytes=0-1,5-6" fails the digit check on "1,5-6".
    if (header.compare(0, prefix.size(), prefix) != 0 || dash == std::string::npos)
        return false;
    const std::string from = header.substr(prefix.size(), dash - prefix.size());
    const std::string to = header.substr(dash + 1);
    if (!digits(from) || (!to.empty() && !digits(to)))
        return false;
    first = std::stoll(from);
    last = to.empty() ? -1 : std::stoll(to);
    // "bytes=0-99" gives 0 and 99, "bytes=500-" gives 500 and -1, and "bytes=9-3" is refused.
    return last < 0 || last >= first;
}

// Sends [offset, offset + length) of the open file `fd` in pieces.
bool sendFileRange(int fd, size_t offset, size_t length, httplib::DataSink& sink) {
    char buffer[64 * 1024];
    // Each call reads at most 64 KiB at an absolute offset, so the descriptor's file position is
    // never used. An empty read or an error returns false, which stops the body.
    const ssize_t got =
        ::pread(fd, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
    return got > 0 && sink.write(buffer, static_cast<size_t>(got));
}

}  // namespace

struct MakerServicesState {
    std::mutex lock;                           // guards everything below and the record files
    std::map<std::string, std::string> users;  // guid -> user id
    // User ids are handed out from this number upward, one per AddUserInfo call.
    int nextUserId = 100001;

    void append(const std::string& path, const std::string& line) {
        // An empty path turns that record off. The file is reopened for each line, and callers
        // hold lock while appending.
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
    // Only "--name=value" is taken; anything else, or an unknown name, returns false.
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos)
        return false;
    const std::string name = arg.substr(2, equals - 2);
    const std::string value = arg.substr(equals + 1);
    if (name == "softwarelog-text") {
        options.softwareLogText = value;
        // The flag tells an explicitly empty softwarelog text apart from an unset one; when unset,
        // the origin is served instead.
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
        // atoi gives 0 for a value that is not a number.
        options.slowMs = std::atoi(value.c_str());
    } else if (name == "product") {
        options.productFile = value;
    } else if (name == "download-origin") {
        options.downloadOrigin = value;
    } else if (name == "mirror-origin") {
        options.mirrorOrigin = value;
    } else {
        return false;
    }
    return true;
}

namespace {

class Services {
  public:
    // The product file is hashed once here. Later changes to the file are not reflected in the
    // digests, though serveProduct reads the size afresh.
    explicit Services(const MakerServicesOptions& options)
        : options_(options), product_(readProductFacts(options.productFile)) {}

    bool hasProduct() const { return product_.known; }
    const std::string& productName() const { return product_.name; }

    // GET/HEAD of the product installer, whole or one byte range ("bytes=a-b",
    // "bytes=a-"); a range that starts past the end gets 416.
    void serveProduct(const httplib::Request& req, httplib::Response& res) const {
        // The range is answered here; the server library must not apply it again.
        const_cast<httplib::Request&>(req).ranges.clear();
        // The descriptor is wrapped at once, so every return below closes it. On the 404 path fd
        // is -1 and OpenFile skips the close.
        const int fd = ::open(options_.productFile.c_str(), O_RDONLY | O_CLOEXEC);
        auto file = std::make_shared<OpenFile>(fd);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            res.status = 404;
            res.set_content("not found\n", kPlainText);
            return;
        }
        const int64_t size = info.st_size;
        int64_t first = 0;
        int64_t last = size - 1;
        res.status = 200;
        // A Range header that does not parse is ignored, and the whole file is sent with 200.
        if (req.has_header("Range") && parseByteRange(req.get_header_value("Range"), first, last)) {
            if (first >= size) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
            // Worked example: size 1000 and "bytes=900-2000" give last 999, status 206, "bytes
            // 900-999/1000" and a length of 100.
            last = last < 0 ? size - 1 : std::min(last, size - 1);
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                std::to_string(last) + "/" + std::to_string(size));
        }
        res.set_header("Accept-Ranges", "bytes");
        // For a non-empty file the length is at least 1, since first stays below size and last is
        // at least first. Only an empty file takes the empty-body path.
        const int64_t length = size == 0 ? 0 : last - first + 1;
        if (length == 0) {
            res.set_content("", "application/octet-stream");
            return;
        }
        // The provider captures the shared OpenFile, keeping the descriptor open while the library
        // sends the body, and adds first to each offset it is given.
        res.set_content_provider(
            static_cast<size_t>(length), "application/octet-stream",
            [file, first](size_t offset, size_t count, httplib::DataSink& sink) {
                return sendFileRange(file->fd, static_cast<size_t>(first) + offset, count, sink);
            });
    }

    // GET /product/<language>.html: a page naming the product and the language.
    void serveProductPage(const std::string& language, httplib::Response& res) const {
        // The language comes from the route's [a-z]+ capture and is escaped anyway.
        res.set_content(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"
            "Copperleaf Phone Salvage</title></head>\n<body><h1>Copperleaf Phone "
            "Salvage</h1>\n<p>Thank you for installing. Page language: " +
                xmlEscaped(language) + "</p></body></html>\n",
            "text/html; charset=utf-8");
    }

    // Runs `service` for a request under the fault its path or the default names.
    void handle(const httplib::Request& req, httplib::Response& res, const std::string& fault,
                const std::string& path) {
        // POST bodies are read as form data; other requests use the query string.
        Params params = parseForm(req.method == "POST" ? req.body : queryOf(req.target));
        Params record = {{"_path", path}};
        if (!fault.empty())
            record.emplace_back("_fault", fault);
        // The record holds _path, then _fault when there is one, then the request's own
        // parameters. It is written before any fault is applied, so faulted requests are recorded
        // too.
        record.insert(record.end(), params.begin(), params.end());
        {
            std::lock_guard<std::mutex> hold(options_.state->lock);
            options_.state->append(options_.requestsFile, jsonLine(record));
        }
        // Faults are tried in a fixed order: redirect, 404, silent, html, then slow, which delays
        // the answer and still serves. Any other fault name serves normally.
        if (fault.rfind("to-http-", 0) == 0 || fault.rfind("to-https-", 0) == 0) {
            redirectElsewhere(req, res, fault, path);
            return;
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
            // "slow" alone waits slowMs; "slow-250" is read from after the dash and waits 250 ms.
            const int ms = fault.size() > 5 ? std::atoi(fault.c_str() + 5) : options_.slowMs;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        }
        serve(req, res, path, params);
    }

  private:
    // "to-http-<port>" / "to-https-<port>": 302 to the same service and query
    // on that port of the same host, in that scheme.
    static void redirectElsewhere(const httplib::Request& req, httplib::Response& res,
                                  const std::string& fault, const std::string& path) {
        const bool https = fault.rfind("to-https-", 0) == 0;
        // Example: "to-https-8443" gives https and port "8443".
        const std::string port = fault.substr(https ? 9 : 8);
        std::string host = req.get_header_value("Host");
        const size_t colon = host.rfind(':');
        // The port is cut from Host unless the last colon sits inside brackets: "[::1]:8080"
        // becomes "[::1]", while "[::1]" stays whole.
        if (colon != std::string::npos && host.find(']', colon) == std::string::npos)
            host.erase(colon);
        const std::string query = queryOf(req.target);
        // path is the service path without any /fault/ prefix, so the redirect lands on the plain
        // route and its default fault.
        res.set_redirect((https ? "https://" : "http://") + host + ":" + port + path +
                             (query.empty() ? "" : "?" + query),
                         302);
    }

    // "http://<Host>" or "https://<Host>": this server as the request reached it.
    static std::string origin(const httplib::Request& req) {
        // Built from the Host header, so answers name the address the client used.
        return (req.ssl ? "https://" : "http://") + req.get_header_value("Host");
    }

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
            // An explicitly set text is sent even when it is empty; otherwise the answer is this
            // server's origin.
            res.set_content(options_.softwareLogTextSet ? options_.softwareLogText : origin(req),
                            kPlainText);
        } else if (path == "/geolocation/csv") {
            res.set_content(options_.geolocationText.empty() ? std::string(kDefaultGeolocation)
                                                             : options_.geolocationText,
                            kPlainText);
        } else if (path == "/QueryUser") {
            std::lock_guard<std::mutex> hold(state.lock);
            // An unknown guid gives an empty body.
            const auto known = state.users.find(value(params, "guid"));
            res.set_content(known == state.users.end() ? "" : known->second, kPlainText);
        } else if (path == "/AddUserInfo") {
            std::lock_guard<std::mutex> hold(state.lock);
            // Each call allocates a new id, even for a guid already known, and points the guid at
            // it; the first call answers 100001.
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
        // A configured XML file takes precedence. Without one, a readable product is described,
        // and failing that the built-in description is sent.
        if (options_.downloaderXmlFile.empty() && product_.known) {
            res.set_content(productDescription(origin(req)), kXml);
            return;
        }
        if (options_.downloaderXmlFile.empty()) {
            res.set_content(builtInDescription(origin(req)), kXml);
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

    // The description the server gives when it serves no product: the
    // default addresses on this server, no digest.
    static std::string builtInDescription(const std::string& origin) {
        const std::string name = "CopperleafPhoneSalvage_setup.exe";
        // Empty digests give an empty Md5 element and no Sha256 element.
        return describe(origin + "/downloads/" + name, origin + "/mirror/downloads/" + name, "",
                        "", 1212565);
    }

    // The description of the served product: its addresses on this server (or
    // the given origins), its size and digests.
    std::string productDescription(const std::string& origin) const {
        // A configured origin replaces this server's origin, so the description can point at
        // another host.
        const std::string download =
            (options_.downloadOrigin.empty() ? origin : options_.downloadOrigin) + "/downloads/" +
            product_.name;
        const std::string mirror =
            (options_.mirrorOrigin.empty() ? origin : options_.mirrorOrigin) +
            "/mirror/downloads/" + product_.name;
        return describe(download, mirror, product_.md5, product_.sha256, product_.size);
    }

    // A download description document; the Sha256 element only when one is known.
    static std::string describe(const std::string& download, const std::string& mirror,
                                const std::string& md5, const std::string& sha256,
                                int64_t size) {
        std::string xml =
            "<Downloader>\n"
            "  <Downloader_id>57</Downloader_id>\n"
            "  <Software_id>6</Software_id>\n"
            "  <Site_id>102</Site_id>\n"
            "  <Software_name>Copperleaf Phone Salvage</Software_name>\n"
            "  <Software_version>8.3.0.0</Software_version>\n"
            "  <Process_name>Copperleaf Phone Salvage.exe</Process_name>\n"
            "  <Download_url>" +
            xmlEscaped(download) + "</Download_url>\n  <Extra_download_url>" +
            xmlEscaped(mirror) + "</Extra_download_url>\n  <Md5>" + md5 + "</Md5>\n";
        // Only the URLs are escaped; the digests are hex text and the size is a number.
        if (!sha256.empty())
            xml += "  <Sha256>" + sha256 + "</Sha256>\n";
        return xml + "  <Filesize>" + std::to_string(size) + "</Filesize>\n</Downloader>\n";
    }

    void collect(httplib::Response& res, const Params& hit) {
        const std::string problem = hitProblem(hit);
        // Invalid hits are answered with 400 and are not written to the hits file.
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
    ProductFacts product_;
};

// /collect is registered for POST; every other path is registered for GET.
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
        // The default fault is copied into the plain handler when the routes are registered.
        auto plain = [services, name, fault = options.defaultFault](const httplib::Request& req,
                                                                    httplib::Response& res) {
            services->handle(req, res, fault, name);
        };
        auto faulted = [services, name](const httplib::Request& req, httplib::Response& res) {
            // matches[1] is the fault name captured from the path, e.g. "slow-250" in
            // /fault/slow-250/QueryUser.
            services->handle(req, res, req.matches[1], name);
        };
        // Fault names in the path may hold only letters, digits and hyphens.
        const std::string faultPattern = "/fault/([A-Za-z0-9-]+)" + name;
        if (name == "/collect") {
            server.Post(name, plain);
            server.Post(faultPattern, faulted);
        } else {
            server.Get(name, plain);
            server.Get(faultPattern, faulted);
        }
    }
    server.Get("/product/([a-z]+)\\.html",
               [services](const httplib::Request& req, httplib::Response& res) {
                   services->serveProductPage(req.matches[1], res);
               });
    // Product routes are added only when a product file was named and could be read. An unreadable
    // file is reported on stderr, and the service routes stay registered.
    if (options.productFile.empty())
        return;
    if (!services->hasProduct()) {
        std::fprintf(stderr, "maker-server: cannot read the product %s\n",
                     options.productFile.c_str());
        return;
    }
    for (const std::string prefix : {"/downloads/", "/mirror/downloads/"}) {
        // The file name is escaped so it matches literally under both prefixes.
        server.Get(prefix + regexLiteral(services->productName()),
                   [services](const httplib::Request& req, httplib::Response& res) {
                       services->serveProduct(req, res);
                   });
    }
}
