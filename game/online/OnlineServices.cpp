#include "game/online/OnlineServices.h"

#include "game/bridge/CorvelLog.h"
#include "game/bridge/NativeTargets.h"
#include "game/online/BadRequestManager.h"
#include "game/online/DataSource.h"
#include "game/online/WebService.h"

namespace {

class WebServiceHandler : public WebServiceCalls {
public:
    void sendRequestToFriends(const std::string& action, int itemId, const std::vector<int64_t>& friendIds) override {
        WebService::sendRequestToFriends(action, itemId, friendIds);
    }
    void statisticSendInvitedFriends(const Json::Value& friendIds) override {
        WebService::statisticSendInvitedFriends(friendIds);
    }
    void saveFacebookInfo() override { WebService::saveFacebookInfo(); }
};

class Switches : public RemoteSwitches {
public:
    bool isWebServiceOn() override { return DataSource::GetInstance()->isWebServiceOn; }
    bool isCustomFriendPickerOn() override { return DataSource::GetInstance()->isCustomFriendPickerOn; }
};

} // namespace

void OnlineServices::install() {
    static WebServiceHandler webService;
    static Switches switches;
    NativeTargets::setWebService(&webService);
    NativeTargets::setRemoteSwitches(&switches);
    DataSource::setSwitchedOnListener([] {
        CorvelLog::uLog("[OnlineServices] the web service was switched on; reporting now");
        sendReports();
    });
}

void OnlineServices::sendReports() {
    WebService::statisticSendDevice();
    BadRequestManager::getInstance()->resendBadRequests();
}

void OnlineServices::refreshConfiguration() { DataSource::GetInstance()->connect(); }
