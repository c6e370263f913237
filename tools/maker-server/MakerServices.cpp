#include "tools/maker-server/MakerServices.h"

bool parseMakerServicesOption(const std::string& /*arg*/, MakerServicesOptions& /*options*/) {
    return false;
}

void registerMakerServices(httplib::Server& /*server*/, const MakerServicesOptions& /*options*/) {}
