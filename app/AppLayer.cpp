// placeholder so the app library has a source
