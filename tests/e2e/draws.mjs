// The renderer's draw calls for one frame of the view, and which layer of the scene (tracks,
// scenery, vehicles, terrain...) made them, the shadow map's apart: for the draw-count suite and
// the window's benchmark.
const DRAWS_BY_LAYER = `
  const { gl, scene, camera } = window.__velmoraView();
  const layerOf = (object) => {
    let o = object;
    while (o.parent && o.parent !== scene && o.parent.name !== 'fit-group') o = o.parent;
    return o.name || o.type;
  };
  const layers = {};
  const own = gl.renderBufferDirect;
  gl.renderBufferDirect = function (cam, drawn, geometry, material, object, group) {
    const key = String(layerOf(object)) + (drawn === null ? ' (shadow)' : '');
    layers[key] = (layers[key] ?? 0) + 1;
    return own.call(this, cam, drawn, geometry, material, object, group);
  };
  try {
    gl.render(scene, camera);
  } finally {
    gl.renderBufferDirect = own;
  }
  const calls = gl.info.render.calls;
  if (window.__velmoraRedraw) window.__velmoraRedraw();
  // As text: the layers' names are the scene's own, whatever the driver makes of them.
  return JSON.stringify({ calls, layers });`;

/** `{ calls, layers }`: the draws of one frame drawn now, and their count per layer. */
export async function drawsByLayer(session) {
  return JSON.parse(await session.execute(DRAWS_BY_LAYER));
}

/** The layers by draws, most first: "vehicles 5400, scenery 12, ...". */
export function layerList(layers) {
  return Object.entries(layers)
    .sort((a, b) => b[1] - a[1])
    .map(([name, count]) => `${name} ${count}`)
    .join(', ');
}
