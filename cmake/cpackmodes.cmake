# Run by cpack between laying the package's files out and packing them: CPack makes some
# folders of its own with the builder's umask, so every folder is set to 755 here, as
# dh_fixperms sets them for dpkg-buildpackage. The files' modes are install()'s.
file(GLOB_RECURSE cbx_entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" ${cbx_entries})
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
