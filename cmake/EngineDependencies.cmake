# The Debian libraries the engine layer is built on, found once for every project that builds it
# (the game and the fuzz targets): CB_ENGINE_LIBRARIES is what an engine library links.
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Bullet REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
find_package(TBB REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui stb)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(SDL2MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)

set(CB_ENGINE_LIBRARIES
  nlohmann_json::nlohmann_json spdlog::spdlog CLI11::CLI11 glm::glm
  SQLite::SQLite3 CURL::libcurl
  ${BULLET_LIBRARIES} DetourCrowd Detour Recast
  PkgConfig::ENET PkgConfig::IMGUI PkgConfig::WEBP PkgConfig::SDL2MIXER SDL2::SDL2 OpenGL::GL
  TBB::tbb Threads::Threads)
