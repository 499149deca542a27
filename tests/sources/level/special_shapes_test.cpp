// Special shapes and fish (being written).
