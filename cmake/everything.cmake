# Every layer at once and the top of the tree, for the tests, fuzz targets
# and benchmarks, which look at the pieces of every layer.
if(NOT TARGET bgz_everything)
  add_library(bgz_everything INTERFACE)
  target_include_directories(bgz_everything INTERFACE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bgz_everything INTERFACE bgz_app bgz_testing bgz_term)
endif()
