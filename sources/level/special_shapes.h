#pragma once
// Special shapes and fish: what the level keeps for them between frames.

struct SpecialState {};
