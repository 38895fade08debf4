# Writes OUTPUT, the cat page for a frame of another page, from INPUT, the cat page itself, so the
# two never drift apart. The frame's page lives one folder down: a base address keeps every
# relative address (styles, scripts, sounds) resolving as it does for the cat page. The page is
# marked for the embedded look first, and the frame bridge loads after the page's own module.
file(READ ${INPUT} page)

function(replace_once anchor replacement)
  string(FIND "${page}" "${anchor}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "embed_cat_page: ${INPUT} no longer holds '${anchor}'")
  endif()
  string(REPLACE "${anchor}" "${replacement}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

replace_once("<head>\n" "<head>\n<script>\ndocument.documentElement.classList.add('desktop', 'embed');\ndocument.documentElement.setAttribute('data-theme', 'light');\n</script>\n<base href=\"../\">\n")
replace_once("</body>" "<script type=\"module\" src=\"cat/embed.js?v=4\"></script>\n</body>")
file(WRITE ${OUTPUT} "${page}")
