#pragma once
// App-wide content settings, kept as class-wide values so that download and content code can read them
// without a reference to the live component. One instance lives across scene loads.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

class Defines : public engine::Component {
  public:
    // The live instance; makes one on an object named "Defines" when there is none.
    static Defines* GetInstance();

    // Re-reads the store address from the settings (the front end may load them after start-up).
    static void ReadSettings();

    void Awake() override;
    void OnDestroy() override;

    static void Describe(engine::Schema<Defines>& s);

    static inline engine::Ref<Defines> instance;
    static inline std::string defaultURL;
    static inline std::string globalURL;
    static inline std::string currentContentVersion = "version2";
    static inline std::string contentURL;
    static inline std::string localPath;
    static inline std::string platformName = "Android";
};
