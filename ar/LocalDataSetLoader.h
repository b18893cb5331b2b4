#pragma once
// The two loaders of the datasets built into the app: the dataset named exactly like the chosen series
// ("buttonName") is loaded when the tracker starts, and each of its cards gets an InstantiateOnTracked
// that places the model of its object record under a "Holder" that can be kept on screen.
// LocalDataSetLoader also reads the series' object records from the built-in resources;
// ServerDatasetLoader uses only the records set on it in the scene.
#include <memory>
#include <string>
#include <vector>

#include "ar/ArSupport.h"
#include "ar/ModelScriptableObject.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "platform/tracking/TrackingCamera.h"

class SeriesDatasetLoader : public engine::Component {
  public:
    void LoadDataSet();
    void ResetTransform(engine::Transform& t);

    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<SeriesDatasetLoader>& s);

    std::string datasetsToLoad;
    std::vector<std::string> dataSetFileNames;
    std::vector<ModelRecord> modelScriptableObject;
    std::shared_ptr<engine::AudioMixer> audioMixer;
    engine::Ref<platform::TrackingCamera> vb;  // not used

  protected:
    void ReadSeries();
    bool logPaths_ = false;

  private:
    int startedId_ = 0;
    artools::OwnedDataSets dataSets_;
};

class LocalDataSetLoader : public SeriesDatasetLoader {
  public:
    void Awake() override;
    static void Describe(engine::Schema<LocalDataSetLoader>& s) { s.base<SeriesDatasetLoader>(); }
};

class ServerDatasetLoader : public SeriesDatasetLoader {
  public:
    void Awake() override;
    static void Describe(engine::Schema<ServerDatasetLoader>& s) { s.base<SeriesDatasetLoader>(); }
};

// The resource folder of a series' object records; "" when the button name names none.
std::string ObjectDataFolderFor(const std::string& buttonName);
