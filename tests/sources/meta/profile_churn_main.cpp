// profile-churn FOLDER COUNT SEED: loads the profiles in FOLDER and does
// COUNT random saves, creations, deletions and selections on them, the way
// a player clicking through the profile window would, then exits normally.
// The crash test kills it at random moments.

#include "kesto/noise/hard/null.h"
#include "kesto/noise/manager.h"
#include "profile_fixture.h"
#include "sound/sound_cues.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace tarbell;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: profile-churn FOLDER COUNT SEED\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    std::mt19937 random(static_cast<unsigned>(std::atoi(argv[3])));
    kesto::noise::hard::null::Creator silence;
    kesto::noise::Manager::Creator sounds;
    {
        ProfileManager manager(folder, tarbell::test::TestContent());
        tarbell::SoundCueService& cues = tarbell::SoundCueService::Instance();
        for (int i = 0; i < count; ++i) {
            switch (random() % 5) {
            case 0:
                manager.Create("P" + std::to_string(random() % 1000));
                break;
            case 1:
                manager.Delete(static_cast<int>(random() % 6) - 1);
                break;
            case 2:
                manager.Select(static_cast<int>(random() % 5));
                break;
            default: {
                PlayerProfile& profile = manager.Current();
                profile.manaPoints = static_cast<int>(random() % 100000);
                profile.Levels().Levels()[random() % profile.Levels().Count()].bestScore =
                    static_cast<int>(random() % 5000);
                manager.SaveCurrent(cues);
            }
            }
        }
    }
    tarbell::SoundCueService::Shutdown();
    std::puts("done");
    return 0;
}
