// The picture on the page: the module's RGBA frames (320×200 graphics, 720×400 text) shown at
// 4:3 on black, laid out as the window lays them out. Where the page holds an exact multiple of
// 320×200 at 4:3 (1600×1200 device pixels, …) every pixel is a whole block; otherwise the frame
// is prescaled by whole numbers without smoothing and the browser filters the rest, so the
// picture stays sharp and no row is taller than its neighbours.
export class Screen {
  constructor(core, stage, canvas) {
    this.core = core;
    this.stage = stage;
    this.canvas = canvas;
    this.context = canvas.getContext('2d', { alpha: false });
    this.source = document.createElement('canvas');  // the frame at its own size
    this.sourceContext = this.source.getContext('2d', { alpha: false });
    this.width = 0;
    this.height = 0;
    this.layoutKey = '';
    new ResizeObserver(() => this.layout()).observe(stage);
    window.addEventListener('resize', () => this.layout());
  }

  // Puts up the module's current picture.
  draw() {
    const core = this.core;
    const width = core._trefoil_picture_width();
    const height = core._trefoil_picture_height();
    const pixels = new Uint8ClampedArray(core.HEAPU8.buffer, core._trefoil_picture(),
                                         4 * width * height);
    if (width !== this.width || height !== this.height) {
      this.width = this.source.width = width;
      this.height = this.source.height = height;
    }
    this.sourceContext.putImageData(new ImageData(pixels, width, height), 0, 0);
    this.layout();
    this.render();
  }

  layout() {
    if (this.width === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const drawableWidth = Math.round(this.stage.clientWidth * ratio);
    const drawableHeight = Math.round(this.stage.clientHeight * ratio);
    const key = [drawableWidth, drawableHeight, this.width, this.height, ratio].join();
    if (key === this.layoutKey) return;
    this.layoutKey = key;
    const at = this.core._trefoil_layout(drawableWidth, drawableHeight, this.width, this.height);
    const [x, y, width, height, prescaleX, prescaleY, exact] =
        this.core.HEAP32.subarray(at >> 2, (at >> 2) + 7);
    this.canvas.width = this.width * prescaleX;
    this.canvas.height = this.height * prescaleY;
    const style = this.canvas.style;
    style.left = `${x / ratio}px`;
    style.top = `${y / ratio}px`;
    style.width = `${width / ratio}px`;
    style.height = `${height / ratio}px`;
    style.imageRendering = exact ? 'pixelated' : 'auto';
    this.render();
  }

  render() {
    this.context.imageSmoothingEnabled = false;
    this.context.drawImage(this.source, 0, 0, this.canvas.width, this.canvas.height);
  }
}
