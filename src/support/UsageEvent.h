// One usage event as the analytics collector receives it.
#pragma once

#include <string>

struct UsageEvent {
    std::string category;  // "ec": "DownloaderInfo" or "DownloaderInfo00"
    std::string action;    // "ea": what happened
    std::string label;     // "el": detail, often empty
};
