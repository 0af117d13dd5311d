# The product's web site (feedback and update check) and its support address, compiled into
# the one source that names them; tests never use them, they point the requests at a loopback
# server of their own. Shared by the main build and the fuzz build, which compile that source.
set(VELMORA_WEB_SITE_URL "https://velmora.app" CACHE STRING "Base address of the product's web site")
set(VELMORA_SUPPORT_EMAIL "support@velmora.app" CACHE STRING "The product's support e-mail address")

function(velmora_web_site_definitions source_dir)
  set_source_files_properties(${source_dir}/src/feedback/web_site.cpp PROPERTIES COMPILE_DEFINITIONS
    "VELMORA_WEB_SITE_URL=\"${VELMORA_WEB_SITE_URL}\";VELMORA_SUPPORT_EMAIL=\"${VELMORA_SUPPORT_EMAIL}\"")
endfunction()
