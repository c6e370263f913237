// The product configuration record (DownloaderInfo): everything the installer
// knows about the one product it installs. Filled once during the main
// window's set-up, from the configuration server's answer or the embedded
// configuration, and only read afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/ConfigLabelSource.h"

class CConfigure {
  public:
    // loadState values.
    static constexpr int32_t kNotLoaded = 1;
    static constexpr int32_t kLoaded = 2;
    // loadSource values.
    static constexpr int32_t kFromNothing = 0;
    static constexpr int32_t kFromServer = 1;
    static constexpr int32_t kFromFile = 2;

    // Stores the three identifiers; everything else starts empty or 0 and
    // loadState is kNotLoaded.
    CConfigure(int32_t downloaderId, int32_t languageId, int32_t siteId);

    // Back to "not loaded": empties the product fields. Keeps the three
    // identifiers and Extra_download_url, Md5_extra, Cnet_download_url. Returns 1.
    int reset();

    // Fills the record from the embedded labels (after reset()): integers read
    // the atol way, Filesize as 64 bits, texts unchanged; a missing label
    // leaves its field as reset() left it. Always returns 1.
    int loadFromFile(const ConfigLabelSource& labels);

    // Writes the record to the run log, one line per field. Returns 1.
    int printContent() const;

    int32_t loadState;
    int32_t loadSource;
    int64_t Filesize;
    int32_t Downloader_id;
    int32_t Software_id;
    int32_t Site_id;
    int32_t Language_id;
    std::string Software_name;
    std::string Software_version;
    std::string Download_url;
    std::string Md5;
    std::string Process_name;
    std::string Install_url;
    std::string Banner_url;
    std::string Licensefile_url;
    std::string Extra_download_url;
    std::vector<std::string> downloadUrls;  // Download_url then Extra_download_url, if not empty
    std::string Md5_extra;
    std::string Cnet_download_url;

  private:
    void collectDownloadUrls();
};
