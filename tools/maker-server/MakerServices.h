// The maker's own services (log server, geolocation, analytics collector)
// served by maker-server beside its static files.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

struct MakerServicesOptions {
    std::vector<std::string> args;
};

// Consumes one command-line argument meant for the maker's services; returns false when it is not
// one of theirs.
bool parseMakerServicesOption(const std::string& arg, MakerServicesOptions& options);

// Adds the maker's services (log server, geolocation, analytics collector) to a server.
void registerMakerServices(httplib::Server& server, const MakerServicesOptions& options);
