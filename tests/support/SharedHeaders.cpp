// The one file of the target that precompiles the headers the tests share; it has no code.
