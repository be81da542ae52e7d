/*
 * Start first picks the service address, then sets the links from the site table, then starts
 * Fetch. Fetch posts for the games list, reads the answer into gamesListData and publishes a copy
 * as the static gamesList before telling the listeners. The links and the published list are
 * static, so other classes read them without holding the component.
 */
#include "services/VexoGames.h"

#include "BuildSettings.h"
#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/net/WebRequest.h"
#include "services/JsonXmlHelper.h"
#include "services/VexoSettings.h"

namespace lip {

LIP_REGISTER_COMPONENT(VexoGames)

namespace {
std::string PlayStoreAccount() {
    return std::string("https://") + build::kPlayStoreHost + "/store/apps/dev?id=" + build::kPlayStoreDeveloperId;
}
}  // namespace

std::string VexoGames::termsOfUseUrl = build::kTermsOfUseUrl;
std::string VexoGames::privacyPolicyUrl = build::kPrivacyPolicyUrl;
std::string VexoGames::urlAppStoreAccount = build::kAppStoreAccountUrl;
std::string VexoGames::urlPlayStoreAccount = PlayStoreAccount();
std::shared_ptr<VexoGamesList> VexoGames::gamesList;
MoreGamesFetch VexoGames::MoreGamesFetchNotifies;

VexoGames::VexoGames() : dbLink(ServiceAddresses::settingsBase()) {}

// Leaves the listeners of MoreGamesFetchNotifies registered.
void VexoGames::ResetStatics() {
    termsOfUseUrl = build::kTermsOfUseUrl;
    privacyPolicyUrl = build::kPrivacyPolicyUrl;
    urlAppStoreAccount = build::kAppStoreAccountUrl;
    urlPlayStoreAccount = PlayStoreAccount();
    gamesList.reset();
}

void VexoGames::Start() {
    // The constructor's address may have been replaced by a scene value, so an override is applied
    // again here, before Fetch uses it.
    if (ServiceAddresses::settingsBaseOverridden()) dbLink = ServiceAddresses::settingsBase();
    InitializeBasicSitesData();
    StartRoutine(Fetch());
}

// Looks up the running package in the site table. Without a table or a matching row it returns
// early and the links keep their values.
void VexoGames::InitializeBasicSitesData() {
    const std::string package = Application::identifier();
    const VexoSitesData* site = sitesBasicData ? sitesBasicData->GetSiteData(package) : nullptr;
    if (!site) {
        if (Application::isEditor()) Log::Error("Site Data Not found for the package " + package);
        return;
    }
    if (Application::isEditor()) Log::Info(site->urlPlayStoreAccount);
    urlPlayStoreAccount = site->urlPlayStoreAccount;
    privacyPolicyUrl = site->privacyPolicyUrl;
    termsOfUseUrl = site->termsOfUseUrl;
    // An empty App Store account in the row keeps the link already set.
    if (!site->urlAppStoreAccount.empty()) urlAppStoreAccount = site->urlAppStoreAccount;
}

Routine VexoGames::Fetch() {
    auto request = WebRequest::PostForm(dbLink + moreGamesListFileName, {{"tablename", "gamesdata"}});
    co_await WaitFor(request);
    const std::string& answer = request->text();
    if (Application::isEditor()) Log::Info(PrintableForLog(answer));
    // A failed request publishes no list; listeners get the error text and the routine ends.
    if (request->result() != WebRequestResult::Success) {
        // Offline the settings fetch has said so already.
        Log::Write(request->unreachable() ? LogLevel::Debug : LogLevel::Warning, request->error());
        MoreGamesFetchNotifies.Raise(request->error());
        co_return;
    }
    // A "not found" answer is not parsed. The list the component already holds is then published
    // and reported as a success.
    if (!VexoSettings::IsNotFound(answer)) {
        std::string error;
        // The prefix leaves an object open and the brace closes it: a prefix of {"gamesdata": and
        // an answer of [] make {"gamesdata":[]}.
        if (!JsonXmlHelper::LoadFromString(gamesListData, jsonPrefix + answer + "}", true, &error)) {
            Log::Error("VexoGames: the games answer does not parse, the default list stays: " + PrintableForLog(error));
            co_return;
        }
    }
    if (Application::isEditor()) Log::Info("Games list complete! " + PrintableForLog(answer));
    // A copy is published, so holders of the pointer do not see later changes to gamesListData. It
    // is set before the notice below, so listeners find it ready.
    gamesList = std::make_shared<VexoGamesList>(gamesListData);
    MoreGamesFetchNotifies.Raise("Success");
}

}  // namespace lip
