// Scoring, monsters and the level's end (being written).
