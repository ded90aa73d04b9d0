#pragma once

#include <map>
#include <string>

#include "core/Manager.h"

namespace host {

// The game's language: picked at start-up from the device and the saved
// choice, changed by the scripts, and mapped to a font code and a currency.
class LangManager : public Manager {
    HOST_OBJECT(LangManager, Manager)

public:
    static constexpr const char* ZH_CN = "zh";
    static constexpr const char* ZH_HK = "hk";
    static constexpr const char* ENG = "en";
    static constexpr const char* TH = "th";
    static constexpr const char* KR = "kr";
    static constexpr const char* DEFAULT = "en";
    static constexpr const char* SAVE_KEY = "LANGUAGE";

    void Initialize() override;
    // Any code is taken and saved; nothing is reloaded here.
    void Change(const std::string& code);
    std::string Current() const;
    std::string Currency() const;
    std::string Font() const;
    bool Enabled() const;

private:
    const std::string& Entry(const std::map<std::string, std::string>& table) const;

    // Fixed tables, there from the start: the asset manager may ask for the
    // font before the manager is initialised.
    const std::map<std::string, std::string> mFonts{{ZH_CN, "zh"}, {ZH_HK, "hk"}, {ENG, "zh"}, {TH, "th"}, {KR, "kr"}};
    const std::map<std::string, std::string> mCurrency{{ZH_CN, "$"}, {ZH_HK, "$"}, {ENG, "$"}, {TH, "$"}, {KR, "$"}};
    std::string mValue = DEFAULT;
};

}  // namespace host
