"""Writers and readers of the game's data formats, shared by the bundle generator and the tests."""
