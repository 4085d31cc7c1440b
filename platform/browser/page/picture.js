// How the page lays out and draws the picture, from its address: scale=integer gives every source
// pixel a whole number of device pixels across and down (the largest that fit and, of those, the
// nearest to 4:3, centred); look=crt draws the monitor's look over the canvas with WebGL: each
// source row lit lines and, from 3 device rows on, a darker gap, a soft beam along the row, and
// the light a saturated colour cannot give spilled into its gap, so that each colour stays as
// bright on the whole. The canvas itself keeps the plain picture (what a page reads back).
"use strict";

const tavroPicture = (() => {
  const kAspectWidth = 4, kAspectHeight = 3;

  // The whole-pixel pair for a `sw` x `sh` picture in `w` x `h` device pixels, or null.
  function integerPair(w, h, sw, sh) {
    const across = Math.floor(w / sw), down = Math.floor(h / sh);
    const level = Math.min(across, down);
    if (level < 1) return null;
    const off = (a, b) => Math.abs(Math.log((sw * a * kAspectHeight) / (sh * b * kAspectWidth)));
    let best = [level, level];
    for (let a = level + 1; a <= across; a++) if (off(a, level) < off(...best)) best = [a, level];
    for (let b = level + 1; b <= down; b++) if (off(level, b) < off(...best)) best = [level, b];
    return best;
  }

  // The canvas at whole pixels, starting on a device pixel; the 4:3 fit where none fits.
  function layOutInteger(canvas) {
    const dpr = window.devicePixelRatio || 1;
    // What stands beside the picture (the lines, the buttons, the touch pad) keeps its room:
    // under the picture, or beside it where the page lays them out in a row.
    const side = document.getElementById("side")?.getBoundingClientRect() ?? { width: 0, height: 0 };
    const row = getComputedStyle(document.body).flexDirection === "row";
    const room = [window.innerWidth - (row ? side.width : 0),
                  window.innerHeight - (row ? 0 : side.height)];
    const pair = integerPair(Math.floor(room[0] * dpr), Math.floor(room[1] * dpr),
                             canvas.width, canvas.height);
    canvas.style.position = "relative";
    canvas.style.left = canvas.style.top = "0px";
    if (pair === null) {
      canvas.style.width = canvas.style.height = canvas.style.aspectRatio = "";
      return;
    }
    canvas.style.aspectRatio = "auto";
    canvas.style.width = `${(canvas.width * pair[0]) / dpr}px`;
    canvas.style.height = `${(canvas.height * pair[1]) / dpr}px`;
    const r = canvas.getBoundingClientRect();
    // Chrome paints a canvas at whole CSS pixels: on those, which are whole device pixels too
    // at a whole ratio; at another ratio, on whole device pixels.
    const snapped = (v) => (Number.isInteger(dpr) ? Math.round(v) : Math.round(v * dpr) / dpr);
    const shift = (v) => snapped(v) - v;
    canvas.style.left = `${shift(r.left)}px`;
    canvas.style.top = `${shift(r.top)}px`;
  }

  const kVertex = `
    attribute vec2 corner;
    void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
  // The same bands as the window's: lines lit brighter by what the gap takes (a third of the
  // band, whole rows, at 30 % of the colour), the gap at most 75 % of it.
  const kFragment = `
    precision highp float;
    uniform sampler2D picture;
    uniform vec2 source;
    uniform vec2 device;
    vec3 at(float sx, float sy) {
      sx = clamp(sx, 0.0, source.x - 1.0);
      return texture2D(picture, (vec2(sx, sy) + 0.5) / source).rgb;
    }
    void main() {
      float x = floor(gl_FragCoord.x);
      float y = device.y - 1.0 - floor(gl_FragCoord.y);
      float sx = floor((x + 0.5) * source.x / device.x);
      float sy = floor((y + 0.5) * source.y / device.y);
      float top = ceil(sy * device.y / source.y - 0.5);
      float bottom = ceil((sy + 1.0) * device.y / source.y - 0.5);
      float rows = bottom - top;
      float gapRows = rows >= 3.0 ? floor(rows / 3.0) : 0.0;
      vec3 v = at(sx, sy);
      if (device.x >= 3.0 * source.x) {
        vec3 l = at(floor((x - 0.5) * source.x / device.x), sy);
        vec3 r = at(floor((x + 1.5) * source.x / device.x), sy);
        if (x < 0.5) l = v;
        if (x > device.x - 1.5) r = v;
        v = (l + 6.0 * v + r) / 8.0;
      }
      vec3 shown = v;
      if (gapRows > 0.0) {
        float litRows = rows - gapRows;
        vec3 lit = min(vec3(1.0), v * (rows - 0.3 * gapRows) / litRows);
        vec3 gap = clamp((v * rows - lit * litRows) / gapRows, 0.3 * v, 0.75 * v);
        shown = y >= bottom - gapRows ? gap : lit;
      }
      gl_FragColor = vec4(shown, 1.0);
    }`;

  // A WebGL canvas over `canvas`, drawn from it at every frame of the browser.
  function startCrt(canvas) {
    const over = document.createElement("canvas");
    over.id = "screen-crt";
    over.setAttribute("aria-hidden", "true");
    over.style.position = "absolute";
    over.style.pointerEvents = "none";
    document.body.appendChild(over);
    const gl = over.getContext("webgl", { preserveDrawingBuffer: true, antialias: false,
                                          alpha: false });
    if (gl === null) {
      over.remove();
      return;
    }
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, kVertex));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, kFragment));
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, "corner");
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    for (const [name, value] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
                                 [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) {
      gl.texParameteri(gl.TEXTURE_2D, name, value);
    }
    const sourceAt = gl.getUniformLocation(program, "source");
    const deviceAt = gl.getUniformLocation(program, "device");
    const draw = () => {
      const dpr = window.devicePixelRatio || 1;
      const r = canvas.getBoundingClientRect();
      over.style.left = `${r.left + window.scrollX}px`;
      over.style.top = `${r.top + window.scrollY}px`;
      over.style.width = `${r.width}px`;
      over.style.height = `${r.height}px`;
      const w = Math.round(r.width * dpr), h = Math.round(r.height * dpr);
      if (over.width !== w || over.height !== h) {
        over.width = w;
        over.height = h;
      }
      gl.viewport(0, 0, w, h);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, canvas);
      gl.uniform2f(sourceAt, canvas.width, canvas.height);
      gl.uniform2f(deviceAt, w, h);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      requestAnimationFrame(draw);
    };
    requestAnimationFrame(draw);
  }

  function setUp(canvas) {
    const asked = new URLSearchParams(location.search);
    if (asked.get("scale") === "integer") {
      const again = () => layOutInteger(canvas);
      window.addEventListener("resize", again);
      // The text screen and the graphics picture differ in width.
      new MutationObserver(again).observe(canvas, { attributes: true, attributeFilter: ["width"] });
      again();
    }
    if (asked.get("look") === "crt") startCrt(canvas);
  }

  return { setUp, integerPair };
})();
