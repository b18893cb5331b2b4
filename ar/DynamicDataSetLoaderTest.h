#pragma once
// An asynchronous way of loading the downloaded datasets, kept beside ImageTargetLoader: it waits for
// InitializeAsync (which nothing in the app calls) and then loads and activates the pairs it found in
// the content folder's "datasets", without making cards of them.
#include <string>
#include <vector>

#include "ar/ArSupport.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/reflect/Schema.h"

class DynamicDataSetLoaderTest : public engine::Component {
  public:
    void OnARStarted();
    void InitializeAsync(std::string dataset_id);
    bool LoadDataSet();
    void GetTagForMarkerName(std::string markername, std::string datasetname) {
        (void)markername, (void)datasetname;
    }
    void ResetTransform(engine::Transform& t);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<DynamicDataSetLoaderTest>& s);

    static inline engine::Ref<DynamicDataSetLoaderTest> instance;
    std::vector<std::string> dataSetFileNames;
    std::vector<std::string> dataSetFilePaths;
    bool enableLoadDataset = false;

  private:
    engine::Routine WaitThenLoad();
    int startedId_ = 0;
    artools::OwnedDataSets dataSets_;
};
