// The Windows builds' precompiled system headers are made with this library's compile
// (client_windows_pch in cmake/ClientBuild.cmake); it has no code of its own.
