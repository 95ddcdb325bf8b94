/*
 * Connects the bridge, the remote configuration, the player sync and the web service. After
 * install(), native calls arriving at the bridge are forwarded to WebService, and switch queries
 * are answered by a small adapter over DataSource. The same reporting routine serves the
 * application's own calls and the moment the configuration switches the service on.
 */
#include "game/online/OnlineServices.h"

#include "game/bridge/CorvelLog.h"
#include "game/bridge/NativeTargets.h"
#include "game/online/BadRequestManager.h"
#include "game/online/DataSource.h"
#include "game/online/SynchronizePlayer.h"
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

// Answers from the remote configuration once it exists (the Java side may
// ask from its own thread; it never creates the configuration), else from
// the values it keeps in the store.
class Switches : public RemoteSwitches {
public:
    bool isWebServiceOn() override {
        return DataSource::hasInstance() ? DataSource::GetInstance()->isWebServiceOn : RemoteSwitches::isWebServiceOn();
    }
    bool isCustomFriendPickerOn() override {
        return DataSource::hasInstance() ? DataSource::GetInstance()->isCustomFriendPickerOn
                                         : RemoteSwitches::isCustomFriendPickerOn();
    }
};

} // namespace

void OnlineServices::install() {
    // Function statics, because the bridge is given their addresses and these must stay valid
    // after install() returns.
    static WebServiceHandler webService;
    static Switches switches;
    NativeTargets::setWebService(&webService);
    NativeTargets::setRemoteSwitches(&switches);
    SynchronizePlayer::install();
    // Without this listener, reports due while the service was off would wait for the next outside
    // call to sendReports().
    DataSource::setSwitchedOnListener([] {
        CorvelLog::uLog("[OnlineServices] the web service was switched on; reporting now");
        sendReports();
    });
}

void OnlineServices::sendReports() {
    WebService::statisticSendDevice();
    BadRequestManager::getInstance()->resendBadRequests();
}

// From here on hasInstance() can be true, and the switches above then answer from the
// configuration's fields instead of the stored values.
void OnlineServices::refreshConfiguration() { DataSource::GetInstance()->connect(); }
