// The maker's own services, played on loopback beside the static files:
//   GET  /downloads/service/softwarelog.txt   the log server's base address
//        (default: this server, in the scheme the request came in)
//   GET  /QueryUser /AddUserInfo /AddUserLog /QueryTools /QueryDownloader /ReportLog
//        the log server (machines enrolled in memory; /QueryDownloader answers
//        the XML file given with --downloader-xml, else a built-in description
//        of the product served by this very server)
//   GET  /geolocation/csv                      one comma-separated line with "success"
//   POST /collect                              a Measurement Protocol v1 collector
// Every service also answers under "/fault/<kind>/..." with that fault:
//   silent (200, empty body), 404, slow or slow-<ms> (delayed, then normal),
//   html (200 with an HTML page; the collector's answer is then no GIF),
//   to-http-<port> and to-https-<port> (302 to the same service and query on
//   that port of the same host, in that scheme).
// --service-fault <kind> applies a fault to every request without the prefix.
//
// With --product=FILE it also plays the product's download servers:
//   GET/HEAD /downloads/<name> and /mirror/downloads/<name>   FILE, with byte ranges
//   GET  /product/<language>.html                              the product page
// where <name> is FILE's own name, and /QueryDownloader then describes FILE
// (addresses, Filesize, Md5 and Sha256, taken when the server starts).
#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

struct MakerServicesState;
std::shared_ptr<MakerServicesState> makeMakerServicesState();

struct MakerServicesOptions {
    std::string softwareLogText;  // --softwarelog-text; empty: "<scheme>://<Host of the request>"
    bool softwareLogTextSet = false;
    std::string downloaderXmlFile;  // --downloader-xml
    std::string geolocationText;    // --geolocation-text
    std::string hitsFile;           // --hits: valid collector hits, one JSON object per line
    std::string requestsFile;       // --requests: every service request, one JSON object per line
    std::string defaultFault;       // --service-fault
    int slowMs = 200;               // --slow-ms: the delay of "slow"
    std::string productFile;        // --product: the product installer to serve and describe
    std::string downloadOrigin;     // --download-origin: "scheme://host:port" of Download_url
    std::string mirrorOrigin;       // --mirror-origin: the same for Extra_download_url
    // Shared by the HTTP and HTTPS servers the services are registered on.
    std::shared_ptr<MakerServicesState> state = makeMakerServicesState();
};

// Consumes one command-line argument meant for the maker's services (an
// option with its value, "--name=value"); returns false when it is not one of theirs.
bool parseMakerServicesOption(const std::string& arg, MakerServicesOptions& options);

// Adds the maker's services to a server. Register them before the static files.
void registerMakerServices(httplib::Server& server, const MakerServicesOptions& options);
