// The window back end (SDL2): to be written.
