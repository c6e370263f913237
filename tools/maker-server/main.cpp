// maker-server: a local HTTP and HTTPS server for tests, benchmarks and the
// demo. Serves the files of a folder with byte ranges and injectable faults,
// plus the maker's services. See README.md for the command line.
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/maker-server/FaultPlan.h"
#include "tools/maker-server/MakerServices.h"
#include "tools/maker-server/StaticFileService.h"

namespace {

struct Options {
    std::string root = ".";
    std::string host = "127.0.0.1";
    int port = 0;
    int httpsPort = -1;  // -1: no HTTPS server
    std::string cert;
    std::string key;
    unsigned seed = 1;
    bool exitWithParent = false;
    FaultPlan defaults;
    MakerServicesOptions services;
};

void usage() {
    std::cerr << "usage: maker-server [--root DIR] [--host ADDR] [--port N] [--https-port N "
                 "--cert PEM --key PEM]\n"
                 "                    [--rate BYTES_PER_S] [--cut N] [--stall S] [--norange] "
                 "[--seed N] [--exit-with-parent] [service options]\n";
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--root" && value(o.root)) {
        } else if (arg == "--host" && value(o.host)) {
        } else if (arg == "--port" && value(v)) {
            o.port = std::atoi(v.c_str());
        } else if (arg == "--https-port" && value(v)) {
            o.httpsPort = std::atoi(v.c_str());
        } else if (arg == "--cert" && value(o.cert)) {
        } else if (arg == "--key" && value(o.key)) {
        } else if (arg == "--seed" && value(v)) {
            o.seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
        } else if (arg == "--rate" && value(v)) {
            o.defaults.rate = std::strtod(v.c_str(), nullptr);
        } else if (arg == "--cut" && value(v)) {
            o.defaults.cutAfter = std::strtoll(v.c_str(), nullptr, 10);
        } else if (arg == "--stall" && value(v)) {
            o.defaults.stallSeconds = std::atoi(v.c_str());
        } else if (arg == "--norange") {
            o.defaults.ignoreRange = true;
        } else if (arg == "--exit-with-parent") {
            o.exitWithParent = true;
        } else if (!parseMakerServicesOption(arg, o.services)) {
            std::cerr << "maker-server: unknown argument " << arg << "\n";
            return false;
        }
    }
    return o.httpsPort < 0 || (!o.cert.empty() && !o.key.empty());
}

// The server library listens with a backlog of 5: ten clients connecting at
// once would see dropped SYNs and a one-second retransmit. Listening again on
// the bound socket raises the backlog.
template <class Base>
class WideBacklog : public Base {
  public:
    using Base::Base;
    void raiseBacklog() { ::listen(this->svr_sock_, SOMAXCONN); }
};
using HttpServer = WideBacklog<httplib::Server>;
using HttpsServer = WideBacklog<httplib::SSLServer>;

void configure(httplib::Server& server, StaticFileService& files, const Options& o,
               const std::string& scheme) {
    // Enough threads for several ten-connection clients at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);
    registerMakerServices(server, o.services);
    files.registerOn(server, scheme);
}

// Binds `server` (port 0 = any free port), prints "<scheme> port <N>" and returns the port.
int bindAndAnnounce(httplib::Server& server, const std::string& host, int port,
                    const std::string& scheme) {
    int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        std::cerr << "maker-server: cannot listen on " << host << ":" << port << "\n";
        return -1;
    }
    std::cout << scheme << " port " << bound << std::endl;
    return bound;
}

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    pid_t parent = ::getppid();
    Options o;
    if (!parseArgs(argc, argv, o)) {
        usage();
        return 2;
    }
    // A test that crashes must not leave its server behind (holding the test
    // runner's output pipe open).
    if (o.exitWithParent && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent))
        return 1;
    StaticFileService files(o.root, o.defaults, o.seed);
    HttpServer http;
    configure(http, files, o, "http");
    if (bindAndAnnounce(http, o.host, o.port, "http") < 0)
        return 1;
    http.raiseBacklog();

    std::unique_ptr<HttpsServer> https;
    std::thread httpsThread;
    if (o.httpsPort >= 0) {
        https = std::make_unique<HttpsServer>(o.cert.c_str(), o.key.c_str());
        if (!https->is_valid()) {
            std::cerr << "maker-server: cannot load " << o.cert << " / " << o.key << "\n";
            return 1;
        }
        configure(*https, files, o, "https");
        if (bindAndAnnounce(*https, o.host, o.httpsPort, "https") < 0)
            return 1;
        https->raiseBacklog();
        httpsThread = std::thread([&] { https->listen_after_bind(); });
    }
    std::cout << "ready" << std::endl;
    http.listen_after_bind();
    if (https) {
        https->stop();
        httpsThread.join();
    }
    return 0;
}
