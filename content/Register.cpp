/*
 * Ties the names used in scene files to the component classes of content delivery. One call first
 * lets the platform layer register its own components, then adds these to the shared registry.
 */
#include "content/Register.h"

#include "content/AddresableReferenceLoader.h"
#include "content/AddressableSceneLoader.h"
#include "content/AddressableVideo.h"
#include "content/AppManager2.h"
#include "content/DlcManager.h"
#include "content/DownloadManager.h"
#include "content/DownloadObjectHandler.h"
#include "content/DownloadOnClick.h"
#include "content/DownloadVideo.h"
#include "content/DownloadVideoFromServer.h"
#include "content/DownloadedContentDirectory.h"
#include "content/PermissionsHandler.h"
#include "content/UploadDownloadManager.h"
#include "content/WebManager.h"
#include "content/myxmlParser.h"
#include "engine/reflect/Registry.h"
#include "platform/content/VideoPlayer.h"
#include "platform/permissions/PermissionPrompt.h"

// Each string is a key that scene files refer to, so renaming a class leaves its string as it is;
// changing the string would cut off the scenes that use it. A new component needs its header above
// and a line here.
void RegisterContentComponents() {
    platform::RegisterContentComponents();
    platform::RegisterPermissionComponents();

    engine::Registry& r = engine::Registry::Instance();
    r.Add<WebManager>("WebManager");

    r.Add<DownloadOnClick>("DownloadOnClick");
    r.Add<myxmlParser>("myxmlParser");
    r.Add<AppManager2>("AppManager2");

    r.Add<DlcManager>("DlcManager");
    r.Add<PermissionsHandler>("PermissionsHandler");

    r.Add<DownloadManager>("DownloadManager");
    r.Add<DownloadObjectHandler>("DownloadObjectHandler");

    r.Add<DownloadVideoFromServer>("DownloadVideoFromServer");
    r.Add<DownloadVideo>("DownloadVideo");
    // The namespace is part of the key because the global DownloadManager already holds the plain
    // name.
    r.Add<UploadDownload::DownloadManager>("UploadDownload.DownloadManager");

    r.Add<DownloadedContentDirectory>("DownloadedContentDirectory");

    r.Add<AddressableSceneLoader>("AddressableSceneLoader");
    r.Add<AddressableSceneLoaderLoad>("AddressableSceneLoaderLoad");
    r.Add<AddresableReferenceLoader>("AddresableReferenceLoader");
    r.Add<AddressableVideo>("AddressableVideo");
    r.Add<AddressedClipPlayer>("AddressedClipPlayer");
}
