#include "lang/LangManager.h"

#include "core/AppConst.h"
#include "core/HostLog.h"
#include "platform/device/Device.h"
#include "platform/io/PersistentStore.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"

namespace host {

HOST_DESCRIBE(LangManager) {
    type.Method<&LangManager::Change>("Change")
        .Method<&LangManager::Current>("Current")
        .Method<&LangManager::Currency>("Currency")
        .Method<&LangManager::Font>("Font")
        .Method<&LangManager::Enabled>("Enabled")
        .Constant("ZH_CN", LangManager::ZH_CN)
        .Constant("ZH_HK", LangManager::ZH_HK)
        .Constant("ENG", LangManager::ENG)
        .Constant("TH", LangManager::TH)
        .Constant("KR", LangManager::KR)
        .Constant("DEFAULT", LangManager::DEFAULT)
        .Constant("SAVE_KEY", LangManager::SAVE_KEY);
}

void LangManager::Initialize() {
    Manager::Initialize();
    const std::string& system = platform::Device::Facts().systemLanguage;
    LogInfo("System Language: " + system);
    const std::string saved = GetEngine().Store().GetString(SAVE_KEY);
    if (system == "Korean")
        mValue = KR;
    else if (!saved.empty())
        mValue = saved;
    else if (system == "Chinese" || system == "ChineseSimplified" || system == "ChineseTraditional")
        mValue = ZH_CN;
    else
        mValue = ENG;
    LogInfo("Current Language: " + mValue);
}

void LangManager::Change(const std::string& code) {
    mValue = code;
    GetEngine().Store().SetString(SAVE_KEY, code);
}

std::string LangManager::Current() const { return AppConst::IsMultiLanguage ? mValue : ENG; }

const std::string& LangManager::Entry(const std::map<std::string, std::string>& table) const {
    auto it = table.find(Current());
    return it != table.end() ? it->second : table.at(ENG);
}

std::string LangManager::Currency() const { return Entry(mCurrency); }

std::string LangManager::Font() const { return Entry(mFonts); }

bool LangManager::Enabled() const { return AppConst::IsMultiLanguage; }

}  // namespace host
