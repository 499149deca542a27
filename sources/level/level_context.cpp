/*
 * Answers the level parts' shared questions from the services given at construction, with
 * fallbacks where a service is absent. A missing random generator or animation player gives way to
 * the shared instance of each. A missing sound service silences cues. Without a host the plain
 * offset of the metrics is used and the screen never counts as wider than the display.
 */
#include "level/level_context.h"

#include "game/animation/animation_player.h"
#include "gameplay/gameplay_random.h"
#include "level/field_pointer.h"

namespace tarbell {

LevelContext::LevelContext(physics::World& world, const FieldMetrics& metrics,
                           LevelParameters& parameters, const LevelServices& services,
                           const std::vector<std::unique_ptr<Shape>>& shapes, LevelEvents& events,
                           ShapeLinks& linking)
    : world_(world), metrics_(metrics), parameters_(parameters), services_(services),
      pictures_(services.pictures), shapes_(shapes), events_(events), linking_(linking) {}

GameplayRandom& LevelContext::Random() const {
    return services_.random ? *services_.random : GameplayRandom::Shared();
}

game::AnimationPlayer& LevelContext::Animations() const {
    return services_.animations ? *services_.animations : game::AnimationPlayer::Instance();
}

void LevelContext::PlayCue(std::string_view name) const {
    if (services_.sounds)
        services_.sounds->PlayCue(name);
}

// Parameters are held by reference, so turning achievements off during play takes effect at the
// next call.
LevelAchievements* LevelContext::Achievements() const {
    return parameters_.disableAchievements ? nullptr : services_.achievements;
}

bool LevelContext::IsScreenWiderThanDisplay() const {
    return services_.host && metrics_.screenWidth > services_.host->RenderSize().x;
}

float LevelContext::EffectiveOffsetX() const {
    return services_.host ? tarbell::EffectiveOffsetX(metrics_, services_.host->RenderSize().x)
                          : metrics_.offsetX;
}

} // namespace tarbell
